// Reminders as desktop notifications: org.freedesktop.Notifications on the
// session bus, through GIO's GDBus. One notification shows the reminder in
// front, named after the bill (its summary the reminder's first line, its
// body the date and time); a newer reminder replaces it in place rather than
// adding another. When the service has actions it offers Dismiss and the
// phone's three snoozes, and its default action brings the page forward;
// without them the notification only informs and says to answer on the
// page. It is critical (it stays until answered) and of the category
// x-vantrel.reminder.due. The notifier follows the service's owner: when
// another process takes the name (the service restarted), the old ids are
// forgotten and the reminder is sent to the new one; no call ever names an
// id the current owner did not issue. The bus is reached on the first
// reminder, on a thread of the notifier's own, never on the way to the
// phone's first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Desktop {

enum class ReminderAnswer {
    Dismiss,
    SnoozeFiveMinutes,
    SnoozeOneHour,
    SnoozeOneDay,
    ShowPage, // the notification itself was clicked
};

// What the notification says of one reminder (UTF-8).
struct DesktopReminder {
    uint64_t handle { 0 };
    std::string summary;
    std::string body;
    // A heads-up before a due date has nothing to snooze to: it offers
    // Dismiss (and the click) only.
    bool can_snooze { true };

    bool operator==(DesktopReminder const&) const = default;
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
    // Withdraws the notification still shown, then ends the thread.
    ~DesktopNotifier();

    DesktopNotifier(DesktopNotifier const&) = delete;
    DesktopNotifier& operator=(DesktopNotifier const&) = delete;

    // Any thread; neither waits for the bus. `show` puts this reminder in
    // the notification (replacing the one shown); `withdraw` takes it away
    // when it is the one shown.
    void show(DesktopReminder);
    void withdraw(uint64_t handle);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
