// A phone session on a test device: the program with the notification
// presenter and the home screen around it, a frozen clock, and helpers to
// register a notification as the program does and to move the clock.
#pragma once

#include <NotificationPresenter.h>
#include <PhoneSession.h>
#include <ProgramRestart.h>
#include <TestDevice.h>
#include <TitleBar.h>

#include <gtest/gtest.h>

#include <notify.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace PhoneTest {

inline SYSTEMTIME wall(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME time {};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    time.wHour = WORD(hour);
    time.wMinute = WORD(minute);
    return time;
}

class Phone {
public:
    explicit Phone(Device::TestDeviceOptions options = {})
    {
        m_device = Device::TestDevice::start_phone(m_session, options);
    }
    ~Phone()
    {
        m_device.reset();
        m_session.reset();
    }

    Device::TestDevice& device() { return *m_device; }
    Device::PhoneSession& session() { return *m_session; }

    // Registers a dialog notification as the program's scheduler does.
    HANDLE notify(SYSTEMTIME start, SYSTEMTIME end, std::u16string text, DWORD type = CNT_PERIOD)
    {
        return m_device->on_gui([&] {
            std::u16string application = u"\\Program Files\\Vantrel\\Vantrel.exe";
            std::u16string arguments = u"7";
            std::u16string title = u"Orlowen Alarm";
            CE_NOTIFICATION_TRIGGER trigger {};
            trigger.dwSize = sizeof trigger;
            trigger.dwType = type;
            trigger.lpszApplication = application.data();
            trigger.lpszArguments = arguments.data();
            trigger.stStartTime = start;
            trigger.stEndTime = end;
            CE_USER_NOTIFICATION user {};
            user.ActionFlags = PUN_DIALOG;
            user.pwszDialogTitle = title.data();
            user.pwszDialogText = text.data();
            return CeSetUserNotificationEx(nullptr, &trigger, &user);
        });
    }

    // Puts the clock at a local time and lets the device look at its timers.
    void clock_at(std::string const& local)
    {
        auto time = Device::DeviceClock::parse_local_time(local);
        ASSERT_TRUE(time) << local;
        m_device->clock().set_local_time(*time);
        m_device->clock().freeze();
        m_device->device().wake();
        m_device->wait_for_idle();
    }
    void advance_minutes(int minutes)
    {
        m_device->clock().advance_seconds(int64_t(minutes) * 60);
        m_device->device().wake();
        m_device->wait_for_idle();
    }

    size_t on_screen()
    {
        return m_device->on_gui([] { return Device::notifications_on_screen().size(); });
    }
    std::u16string caption()
    {
        return m_device->on_gui([] { return Device::title_bar_caption(); });
    }
    size_t registered()
    {
        return m_device->on_gui([] {
            DWORD count = 0;
            CeGetUserNotificationHandles(nullptr, 0, &count);
            return size_t(count);
        });
    }
    // The program's main screen exists (whatever is in front of it).
    bool main_screen_exists()
    {
        return m_device->on_gui([] { return FindWindowW(u"KestrioClass", u"Vantrel") != nullptr; });
    }

    // Writes the screen to $VANTREL_SHOTS/<name>.png when that is set, to
    // look at.
    void shot(std::string const& name)
    {
        if (char const* folder = std::getenv("VANTREL_SHOTS"))
            Device::write_png(m_device->frame(), std::filesystem::path(folder) / (name + ".png"));
    }

private:
    std::unique_ptr<Device::TestDevice> m_device;
    std::unique_ptr<Device::PhoneSession> m_session;
};

}
