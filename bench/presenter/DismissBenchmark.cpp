// Dismiss on the reminder in front, from the key to the phone idle again
// with the next one up, while `owed` other reminders wait behind it (5,000
// at once from a restored backup), against the same Dismiss with none
// waiting: the anchor is the phone's own cheapest case, so the ratio says
// what the line of waiting reminders costs each answer (the goal: nothing).
// Before each timed Dismiss a new reminder comes due in front, so every
// iteration answers the same kind of reminder.
#include <NotificationPresenter.h>
#include <PhoneSession.h>
#include <TestDevice.h>

#include <notify.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

SYSTEMTIME wall(int hour, int minute)
{
    SYSTEMTIME time {};
    time.wYear = 2005;
    time.wMonth = 5;
    time.wDay = 14;
    time.wHour = WORD(hour);
    time.wMinute = WORD(minute);
    return time;
}

// Registers `count` dialog reminders due from 11:00 to 23:59, as the
// program's scheduler does (one per due, its oid as the arguments).
void register_due(Device::TestDevice& device, int first, int count)
{
    device.on_gui([&] {
        std::u16string application = u"\\Program Files\\Vantrel\\Vantrel.exe";
        std::u16string title = u"Orlowen Alarm";
        for (int i = first; i < first + count; ++i) {
            std::u16string arguments;
            for (char c : std::to_string(i))
                arguments += char16_t(c);
            std::u16string text = u"Bill " + arguments + u" - $45.90\n5/14/05 11:00 AM";
            CE_NOTIFICATION_TRIGGER trigger {};
            trigger.dwSize = sizeof trigger;
            trigger.dwType = CNT_PERIOD;
            trigger.lpszApplication = application.data();
            trigger.lpszArguments = arguments.data();
            trigger.stStartTime = wall(11, 0);
            trigger.stEndTime = wall(23, 59);
            CE_USER_NOTIFICATION user {};
            user.ActionFlags = PUN_DIALOG;
            user.pwszDialogTitle = title.data();
            user.pwszDialogText = text.data();
            CeSetUserNotificationEx(nullptr, &trigger, &user);
        }
    });
    device.wait_for_idle();
}

void BM_DismissWithOwed(benchmark::State& state)
{
    int owed = int(state.range(0));
    std::unique_ptr<Device::PhoneSession> session;
    Device::TestDeviceOptions options;
    options.local_time = "2005-05-14T11:00:00";
    auto device = Device::TestDevice::start_phone(session, options);
    register_due(*device, 0, owed);
    int next = owed;
    for (auto _ : state) {
        state.PauseTiming();
        register_due(*device, next++, 1);
        state.ResumeTiming();
        device->press(Device::Key::Soft1);
        device->wait_for_idle();
    }
    size_t left = device->on_gui([] { return Device::reminders_owed(); });
    if (left != size_t(owed))
        state.SkipWithError("the reminders owed did not stay as many");
    state.counters["owed"] = double(left);
    device.reset();
    session.reset();
}

}

BENCHMARK(BM_DismissWithOwed)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_MAIN();
