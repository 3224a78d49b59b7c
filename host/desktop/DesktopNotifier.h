// Reminders as desktop notifications: org.freedesktop.Notifications on the
// session bus, through GIO's GDBus. A notification carries the reminder's
// title and text and the actions "Dismiss" and "Snooze 5 minutes"; closing
// it does nothing. The bus is reached on the first reminder, on a thread of
// the notifier's own, never on the way to the phone's first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Desktop {

enum class ReminderAnswer {
    Dismiss,
    SnoozeFiveMinutes,
};

// A cheap look (no bus is reached): false when the environment names no
// session bus at all, so reminders can only go to the page.
bool session_bus_is_named();

class DesktopNotifier {
public:
    // `answer` runs on the notifier's thread when the user picks an action.
    // `say` gets the single line for the user when no notification service
    // can be reached (once, however often that happens).
    DesktopNotifier(std::function<void(uint64_t handle, ReminderAnswer)> answer,
        std::function<void(std::string const&)> say);
    // Withdraws every notification still shown, then ends the thread.
    ~DesktopNotifier();

    DesktopNotifier(DesktopNotifier const&) = delete;
    DesktopNotifier& operator=(DesktopNotifier const&) = delete;

    // Any thread; neither waits for the bus. `handle` names the reminder.
    void show(uint64_t handle, std::string const& title, std::string const& text);
    void withdraw(uint64_t handle);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
