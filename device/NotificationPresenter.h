// The notification presenter: the system's dialog for a registered period
// notification (CNT_PERIOD with PUN_DIALOG). It appears over whatever is on
// the screen when the device clock enters the notification's period, and at
// device start for a period already running; once per period until the user
// dismisses it; Snooze brings it back after 5 minutes, 1 hour or 1 day. A
// dialog that is up stays until the user answers it. The presenter never
// removes a registration: that stays the program's business (a dialog goes
// when its notification is cleared).
//
// A period that ended while nobody watched (the phone was off, the machine
// slept, the clock jumped past it), never answered, is shown once as a
// missed reminder with its due date. Reminders owed at once wait one behind
// the other: only the one in front has a dialog, and answering it brings up
// the next at once, however many wait.
//
// The presenter wakes only when something is due: the next start or snooze
// end, at most a minute away (when the device wakes for its clock anyway),
// a program's change to its registrations, or a jump of the wall clock.
#pragma once

#include "ReminderPeriod.h"

#include <kernel/CivilTime.h>
#include <notify/NotificationStore.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Device {

// What the presenter does with one notification at a given device-local
// time. `on_screen`: it is owed already (its dialog up, or waiting behind
// the one in front). `watched_until`: the time up to which the presenter
// watched before this look (nullopt: unknown, as on a phone's first start).
enum class PresenterDecision {
    Leave,
    Show,
    ShowMissed, // its period ended unseen and unanswered
    Close, // it is owed but its application has handled it
};
PresenterDecision decide_presentation(Notify::Notification const&, Kernel::Ticks local_now, bool on_screen,
    std::optional<Kernel::Ticks> watched_until);
// The next moment after `local_now` at which decide_presentation may answer
// Show for this notification, if any.
std::optional<Kernel::Ticks> next_presentation(Notify::Notification const&, Kernel::Ticks local_now);

enum class SnoozeChoice {
    FiveMinutes,
    OneHour,
    OneDay,
};
Kernel::Ticks snooze_length(SnoozeChoice);

// GUI thread. Makes the presenter's hidden window; its first look comes with
// the first message loop.
void start_notification_presenter();
// GUI thread. Closes every notification dialog and the hidden window, and
// keeps the watched mark.
void stop_notification_presenter();
// GUI thread. Looks at the store now and shows or closes dialogs.
void present_due_notifications();
// GUI thread. The wall clock jumped: look again at once.
void notification_clock_changed();
// GUI thread. The handles of every owed reminder, oldest first (the one in
// front last).
std::vector<uint64_t> notifications_on_screen();

// A reminder whose dialog is up.
struct PresentedNotification {
    uint64_t handle { 0 };
    std::u16string title;
    std::u16string text;
    // "Missed: due <date> <time>" for a missed reminder, else empty.
    std::u16string missed;
};
// GUI thread. The reminder in front, if any, and how many are owed with it.
std::optional<PresentedNotification> reminder_in_front();
size_t reminders_owed();

// Told on the GUI thread when a reminder comes to the front and when it
// leaves it (answered, cleared by its program, covered by a newer one, or
// the presenter stops), so the reminder can be shown outside the phone too;
// a new one in front is told before the one it covers. Set or cleared on
// the GUI thread.
struct PresenterObserver {
    std::function<void(PresentedNotification const&)> shown;
    std::function<void(uint64_t handle)> closed;
};
void set_presenter_observer(PresenterObserver);

// GUI thread. Answers the reminder of `handle` as its soft keys do (it need
// not be in front). False when it is not owed.
enum class NotificationAnswer {
    Dismiss,
    SnoozeFiveMinutes,
    SnoozeOneHour,
    SnoozeOneDay,
};
bool answer_notification(uint64_t handle, NotificationAnswer);

}
