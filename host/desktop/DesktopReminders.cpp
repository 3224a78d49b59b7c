// The presenter's observer that feeds the desktop notifier, and the
// notifier's answers handed back to the GUI thread.
#include "DesktopReminders.h"

#include <Device.h>
#include <NotificationPresenter.h>

#include <kernel/Utf.h>

namespace Desktop {

// Links the presenter on the GUI thread to the notifier on its own thread, in both directions.
// Reminders reach the notifier through the presenter observer, cut into a summary and a body;
// answers come back on the notifier's thread and are posted to the GUI thread, except the click
// that shows the page, which runs its callback directly. A text of "Rent\nMay 1\n09:00" gives the
// summary "Rent" and the body "May 1 09:00", unless a missed text takes the body's place.
DesktopReminder desktop_reminder(Device::PresentedNotification const& shown)
{
    std::u16string_view text = shown.text;
    auto line_end = text.find(u'\n');
    std::u16string_view first = text.substr(0, line_end);
    std::u16string rest;
    if (line_end != std::u16string_view::npos) {
        // Further lines join with a space: a notification's body is short.
        for (char16_t c : text.substr(line_end + 1))
            rest += c == u'\n' ? u' ' : c;
    }
    DesktopReminder reminder;
    reminder.handle = shown.handle;
    reminder.summary = Kernel::utf8_from_utf16(first.empty() ? std::u16string_view(shown.title) : first);
    reminder.body = Kernel::utf8_from_utf16(shown.missed.empty() ? rest : shown.missed);
    return reminder;
}

namespace {

    Device::NotificationAnswer phone_answer(ReminderAnswer answer)
    {
        switch (answer) {
        case ReminderAnswer::SnoozeFiveMinutes:
            return Device::NotificationAnswer::SnoozeFiveMinutes;
        case ReminderAnswer::SnoozeOneHour:
            return Device::NotificationAnswer::SnoozeOneHour;
        case ReminderAnswer::SnoozeOneDay:
            return Device::NotificationAnswer::SnoozeOneDay;
        // ShowPage is handled before this function is called; it is listed so that the switch
        // covers each answer.
        case ReminderAnswer::Dismiss:
        case ReminderAnswer::ShowPage:
            break;
        }
        return Device::NotificationAnswer::Dismiss;
    }

}

DesktopReminders::DesktopReminders(
    Device::Device& device, std::function<void(std::string const&)> say, std::function<void()> show_page)
    : m_device(device)
{
    m_notifier = std::make_unique<DesktopNotifier>(
        [&device, show_page = std::move(show_page)](uint64_t handle, ReminderAnswer answer) {
            if (answer == ReminderAnswer::ShowPage) {
                if (show_page)
                    show_page();
                return;
            }
            device.run_on_gui_thread(
                [handle, answer] { Device::answer_notification(handle, phone_answer(answer)); });
        },
        std::move(say));
    // The observer keeps this plain pointer, so it must not be called once m_notifier is gone.
    auto* notifier = m_notifier.get();
    auto show
        = [notifier](Device::PresentedNotification const& shown) { notifier->show(desktop_reminder(shown)); };
    // Setting the observer and asking for the current reminder share one GUI-thread task, so no
    // other task there can slip between them.
    m_device.run_on_gui_thread([=] {
        Device::set_presenter_observer({ show, [notifier](uint64_t handle) { notifier->withdraw(handle); } });
        // A reminder already up when the watch begins (due at start).
        if (auto shown = Device::reminder_in_front())
            show(*shown);
    });
}

DesktopReminders::~DesktopReminders()
{
    // Asked for before the reset, because the observer still points at the notifier.
    m_device.run_on_gui_thread([] { Device::set_presenter_observer({}); });
    m_notifier.reset();
}

}
