// The reminder scheduler: one system user notification per due, found again
// by the program's own path and the due's oid as its arguments. The one
// global instance is built by static initialisation and set up once at
// start-up; its destruction leaves every registered notification in place.
#pragma once

#include <notify.h>
#include <windows.h>

class ReminderScheduler {
public:
    ReminderScheduler();
    virtual ~ReminderScheduler();

    // Fills the module path and the notification template; once, at start-up.
    void setUp(HINSTANCE instance);
    // Registers the due's reminder, replacing the one it already has.
    // Returns the notification's handle, 0 when the registration failed.
    HANDLE setReminder(DWORD oid, SYSTEMTIME start, SYSTEMTIME end, LPCWSTR text);
    // Removes the due's reminder, if it has one.
    void clearReminder(DWORD oid);
    // The handle of the due's notification, 0 when there is none.
    HANDLE findNotification(DWORD oid);

    CE_USER_NOTIFICATION notification;
    WCHAR soundFile[260];
    WCHAR dialogTitle[260];
    WCHAR dialogText[260];
    WCHAR modulePath[MAX_PATH];
    // The system's keyed search, when the device offers it (set by setUp;
    // NULL: findNotification walks every notification).
    PFN_CeFindUserNotification findUserNotification;
};

extern ReminderScheduler reminderScheduler;
