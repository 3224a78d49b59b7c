// The notification presenter: the system's dialog for a registered period
// notification (CNT_PERIOD with PUN_DIALOG). It appears over whatever is on
// the screen when the device clock enters the notification's period, and at
// device start for a period already running, never once the period is over;
// once per period until the user dismisses it; Snooze brings it back after
// 5 minutes, 1 hour or 1 day. A dialog that is up stays until the user
// answers it. The presenter never removes a registration: that stays the
// program's business (a dialog goes when its notification is cleared).
#pragma once

#include <kernel/CivilTime.h>
#include <notify/NotificationStore.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Device {

// What the presenter does with one notification at a given device-local
// time. `on_screen`: its dialog is up now.
enum class PresenterDecision {
    Leave,
    Show,
    Close, // its dialog is up but its application has handled it
};
PresenterDecision decide_presentation(Notify::Notification const&, Kernel::Ticks local_now, bool on_screen);

// A period whose end lies before its start is a moment: it is shown once,
// within this long after its start.
constexpr Kernel::Ticks moment_period = 60 * Kernel::ticks_per_second;

enum class SnoozeChoice {
    FiveMinutes,
    OneHour,
    OneDay,
};
Kernel::Ticks snooze_length(SnoozeChoice);

// GUI thread. Makes the presenter's hidden window, whose timer looks at the
// notification store once a second (device clock); the first look comes
// with the first message loop.
void start_notification_presenter();
// GUI thread. Closes every notification dialog and the hidden window.
void stop_notification_presenter();
// GUI thread. Looks at the store now and shows or closes dialogs.
void present_due_notifications();
// GUI thread. The handles whose dialogs are up, oldest first.
std::vector<uint64_t> notifications_on_screen();

// A notification whose dialog is up.
struct PresentedNotification {
    uint64_t handle { 0 };
    std::u16string title;
    std::u16string text;
};
// GUI thread. The dialogs that are up, oldest first.
std::vector<PresentedNotification> presented_notifications();

// Told on the GUI thread when a dialog comes up and when it goes (answered,
// cleared by its program, or the presenter stops), so the reminder can be
// shown outside the phone too. Set or cleared on the GUI thread.
struct PresenterObserver {
    std::function<void(PresentedNotification const&)> shown;
    std::function<void(uint64_t handle)> closed;
};
void set_presenter_observer(PresenterObserver);

// GUI thread. Answers the dialog of `handle` as its soft keys do. False
// when that dialog is not up.
enum class NotificationAnswer {
    Dismiss,
    SnoozeFiveMinutes,
};
bool answer_notification(uint64_t handle, NotificationAnswer);

}
