// User notifications: registering, listing, reading and removing the
// notifications the system shows to the user at a time or on an event. The
// system keeps its own copy of every registration (strings included); the
// registrations outlive the program that made them.
#pragma once
#include <windef.h>

// CE_NOTIFICATION_TRIGGER.dwType
#define CNT_EVENT 1 // on a system event (dwEvent)
#define CNT_TIME 2 // at stStartTime, starting the application
#define CNT_PERIOD 3 // a user notification active from stStartTime to stEndTime
#define CNT_CLASSICTIME 4 // a user notification at stStartTime

// CE_NOTIFICATION_TRIGGER.dwEvent for CNT_EVENT
#define NOTIFICATION_EVENT_NONE 0
#define NOTIFICATION_EVENT_TIME_CHANGE 1
#define NOTIFICATION_EVENT_SYNC_END 2
#define NOTIFICATION_EVENT_ON_AC_POWER 3
#define NOTIFICATION_EVENT_OFF_AC_POWER 4
#define NOTIFICATION_EVENT_NET_CONNECT 5
#define NOTIFICATION_EVENT_NET_DISCONNECT 6
#define NOTIFICATION_EVENT_DEVICE_CHANGE 7
#define NOTIFICATION_EVENT_IR_DISCOVERED 8
#define NOTIFICATION_EVENT_RS232_DETECTED 9
#define NOTIFICATION_EVENT_RESTORE_END 10
#define NOTIFICATION_EVENT_WAKEUP 11
#define NOTIFICATION_EVENT_TZ_CHANGE 12

// CE_USER_NOTIFICATION.ActionFlags; flags the device cannot do are ignored.
#define PUN_LED 1
#define PUN_VIBRATE 2
#define PUN_DIALOG 4 // pwszDialogTitle and pwszDialogText required
#define PUN_SOUND 8
#define PUN_REPEAT 16

// CE_NOTIFICATION_INFO_HEADER.dwStatus
#define CNS_SIGNALLED 1

#ifndef RC_INVOKED

// dwSize must be sizeof(CE_NOTIFICATION_TRIGGER): 64 bytes on this 64-bit
// device (the record holds two pointers).
typedef struct UserNotificationTrigger {
    DWORD dwSize;
    DWORD dwType;
    DWORD dwEvent;
    TCHAR* lpszApplication;
    TCHAR* lpszArguments;
    SYSTEMTIME stStartTime;
    SYSTEMTIME stEndTime;
} CE_NOTIFICATION_TRIGGER, *PCE_NOTIFICATION_TRIGGER;

typedef struct UserNotificationType {
    DWORD ActionFlags;
    TCHAR* pwszDialogTitle;
    TCHAR* pwszDialogText;
    TCHAR* pwszSound;
    DWORD nMaxSound;
    DWORD dwReserved;
} CE_USER_NOTIFICATION, *PCE_USER_NOTIFICATION;

// The start of a CeGetUserNotification buffer; pcent and pceun point into
// the same buffer (pceun is NULL for a registration without one).
typedef struct UserNotificationInfoHeader {
    HANDLE hNotification;
    DWORD dwStatus;
    CE_NOTIFICATION_TRIGGER* pcent;
    CE_USER_NOTIFICATION* pceun;
} CE_NOTIFICATION_INFO_HEADER, *PCE_NOTIFICATION_INFO_HEADER;

WINAPI_BEGIN

// hNotification 0 registers a new notification; the handle of a registered
// one replaces its trigger and user notification in place and returns the
// same handle. Every string is copied. Returns NULL on failure
// (ERROR_INVALID_PARAMETER for a malformed trigger, ERROR_INVALID_HANDLE for
// an unknown handle). Handles are never 0 and never used twice.
HANDLE WINAPI CeSetUserNotificationEx(
    HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt, CE_USER_NOTIFICATION* pceun);

// Fills rghNotifications with the handles of every registered notification,
// oldest first, and sets *pcHandlesNeeded to their number. Fails with
// ERROR_INSUFFICIENT_BUFFER (the number still reported) when cHandles is too
// small; (NULL, 0, &n) asks for the number.
BOOL WINAPI CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles, LPDWORD pcHandlesNeeded);

// Writes a CE_NOTIFICATION_INFO_HEADER followed by copies of the trigger,
// the user notification and their strings into pBuffer, with the pointers
// set into the buffer, and the bytes needed into *pcBytesNeeded. Fails with
// ERROR_INSUFFICIENT_BUFFER when cBufferSize is too small (size 0 asks for
// the size) and ERROR_INVALID_HANDLE for an unknown handle.
BOOL WINAPI CeGetUserNotification(
    HANDLE hNotification, DWORD cBufferSize, LPDWORD pcBytesNeeded, LPBYTE pBuffer);

// Removes a registered notification; FALSE with ERROR_INVALID_HANDLE when
// there is none with that handle.
BOOL WINAPI CeClearUserNotification(HANDLE hNotification);

// Marks every notification of the application that has been shown to the
// user as handled, so the device stops presenting it.
BOOL WINAPI CeHandleAppNotifications(TCHAR* pwszAppName);

WINAPI_END

// Optional, so not declared: look it up with
// GetProcAddressW(GetModuleHandleW(TEXT("coredll.dll")), TEXT("CeFindUserNotification")).
// Finds the notification a program would find by listing every handle with
// CeGetUserNotificationHandles and reading each with CeGetUserNotification
// into a buffer of cBufferSize bytes: the first listed whose trigger's
// lpszApplication and lpszArguments equal the given strings exactly (as
// lstrcmpW compares them) and whose information fits that buffer, without
// reading the others. TRUE with *phNotification that handle, or NULL when
// none matches; FALSE when it cannot answer (GetLastError says why): list
// and read them instead.
typedef BOOL(WINAPI* PFN_CeFindUserNotification)(
    LPCWSTR pwszApplication, LPCWSTR pwszArguments, DWORD cBufferSize, HANDLE* phNotification);

#endif // RC_INVOKED
