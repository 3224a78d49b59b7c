// A word to the device's presenter that a program changed its registrations
// (CeSetUserNotificationEx, CeClearUserNotification,
// CeHandleAppNotifications), so it looks again now instead of polling the
// store. GUI thread, like the calls.
#pragma once

namespace Notify {

// One listener at a time; nullptr removes it. It runs inside the program's
// call, so it should only note that a look is due (post itself a message).
void set_registration_listener(void (*listener)());
void registrations_changed();

}
