// ReminderScheduler: registering, finding and removing the user
// notification of a due, and the global instance.
#include "ReminderScheduler.h"

#include <strsafe.h>

// The work buffer for one notification's information, and how many
// notification handles a search's first fetch has room for.
#define NOTIFICATION_BUFFER_BYTES 8192
#define MAX_NOTIFICATION_HANDLES 1000
#define ARGUMENT_CHARS 128

ReminderScheduler reminderScheduler;

ReminderScheduler::ReminderScheduler()
    : findUserNotification(NULL)
{
}

ReminderScheduler::~ReminderScheduler() { }

void ReminderScheduler::setUp(HINSTANCE instance)
{
    GetModuleFileNameW(instance, modulePath, MAX_PATH);
    StringCchCopyW(soundFile, 260, TEXT("alarm1.wav"));
    StringCchCopyW(dialogTitle, 260, TEXT("Orlowen Alarm"));
    StringCchCopyW(dialogText, 260, TEXT("Time up!"));

    ZeroMemory(&notification, sizeof(notification));
    notification.ActionFlags = PUN_DIALOG;
    notification.pwszDialogTitle = dialogTitle;
    notification.pwszDialogText = dialogText;
    notification.pwszSound = soundFile;
    notification.nMaxSound = 260;

    // A device that keeps its notifications by key answers the search at
    // once; on one without it the search walks every notification.
    HMODULE system = GetModuleHandleW(TEXT("coredll.dll"));
    findUserNotification
        = system ? (PFN_CeFindUserNotification)GetProcAddressW(system, TEXT("CeFindUserNotification")) : NULL;
}

HANDLE ReminderScheduler::setReminder(DWORD oid, SYSTEMTIME start, SYSTEMTIME end, LPCWSTR text)
{
    WCHAR arguments[ARGUMENT_CHARS];
    wsprintfW(arguments, TEXT("%u"), oid);

    CE_NOTIFICATION_TRIGGER trigger;
    ZeroMemory(&trigger, sizeof(trigger));
    trigger.dwSize = sizeof(CE_NOTIFICATION_TRIGGER);
    trigger.dwType = CNT_PERIOD;
    trigger.dwEvent = 0;
    trigger.lpszApplication = modulePath;
    trigger.lpszArguments = arguments;
    trigger.stStartTime = start;
    trigger.stEndTime = end;

    // A longer text is cut to the buffer rather than written past it.
    StringCchCopyW(dialogText, 260, text);

    HANDLE existing = findNotification(oid);
    return CeSetUserNotificationEx(existing, &trigger, &notification);
}

void ReminderScheduler::clearReminder(DWORD oid)
{
    HANDLE existing = findNotification(oid);
    if (existing != 0)
        CeClearUserNotification(existing);
}

// Fetches the handles of every registered notification into *handles, an
// array of capacity handles. When they do not fit, the call reports how many
// there are: an array of that size is allocated and the fetch repeated
// (again if more were registered meanwhile). Returns the count; *handles is
// then the array that holds them (the caller frees it when it is not its
// own), or NULL when the handles could not be fetched, with the array freed.
static DWORD fetchNotificationHandles(HANDLE** handles, DWORD capacity)
{
    HANDLE* own = *handles;
    for (;;) {
        DWORD needed = 0;
        if (CeGetUserNotificationHandles(*handles, capacity, &needed))
            return needed <= capacity ? needed : capacity;
        if (*handles != own)
            LocalFree(*handles);
        *handles = NULL;
        // Any other failure is the system's: no handle list, as before.
        if (needed <= capacity)
            return 0;
        capacity = needed;
        *handles = (HANDLE*)LocalAlloc(LPTR, (size_t)capacity * sizeof(HANDLE));
        if (*handles == NULL) {
            MessageBoxW(NULL, TEXT("Out of Memory"), TEXT("Error"), MB_OK);
            return 0;
        }
    }
}

HANDLE ReminderScheduler::findNotification(DWORD oid)
{
    WCHAR arguments[ARGUMENT_CHARS];
    wsprintfW(arguments, TEXT("%u"), oid);

    // The system's answer is the walk's below, handle for handle; only when
    // it cannot give one does the program look for itself.
    HANDLE found = 0;
    if (findUserNotification != NULL
        && findUserNotification(modulePath, arguments, NOTIFICATION_BUFFER_BYTES, &found))
        return found;

    BYTE* buffer = (BYTE*)LocalAlloc(LPTR, NOTIFICATION_BUFFER_BYTES);
    if (buffer == NULL) {
        MessageBoxW(NULL, TEXT("Out of Memory"), TEXT("Error"), MB_OK);
        return 0;
    }

    HANDLE firstHandles[MAX_NOTIFICATION_HANDLES];
    HANDLE* handles = firstHandles;
    DWORD count = fetchNotificationHandles(&handles, MAX_NOTIFICATION_HANDLES);
    if (handles == NULL) {
        LocalFree(buffer);
        return 0;
    }

    HANDLE result = 0;
    for (DWORD i = 0; i < count; i++) {
        DWORD needed = 0;
        if (!CeGetUserNotification(handles[i], NOTIFICATION_BUFFER_BYTES, &needed, buffer))
            continue;
        CE_NOTIFICATION_INFO_HEADER* header = (CE_NOTIFICATION_INFO_HEADER*)buffer;
        CE_NOTIFICATION_TRIGGER* trigger = header->pcent;
        if (trigger == NULL || trigger->lpszApplication == NULL || trigger->lpszArguments == NULL)
            continue;
        if (lstrcmpW(trigger->lpszApplication, modulePath) == 0
            && lstrcmpW(trigger->lpszArguments, arguments) == 0) {
            result = header->hNotification;
            break;
        }
    }

    if (handles != firstHandles)
        LocalFree(handles);
    LocalFree(buffer);
    return result;
}
