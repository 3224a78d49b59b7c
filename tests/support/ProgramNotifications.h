// The user notifications registered for one program's executable, read back
// through the notification API. Header only, so that tests which do not link
// the test-support library can use it too.
#pragma once

#include <notify.h>
#include <windows.h>

#include <vector>

// Calls `visit` with the header of every notification whose application is
// `program`.
template<typename Visit> void forEachProgramNotification(WCHAR const* program, Visit visit)
{
    DWORD needed = 0;
    CeGetUserNotificationHandles(nullptr, 0, &needed);
    std::vector<HANDLE> handles(needed + 1);
    DWORD count = 0;
    if (!CeGetUserNotificationHandles(handles.data(), static_cast<DWORD>(handles.size()), &count))
        return;
    for (DWORD i = 0; i < count; ++i) {
        DWORD size = 0;
        CeGetUserNotification(handles[i], 0, &size, nullptr);
        std::vector<BYTE> buffer(size + 16);
        if (!CeGetUserNotification(handles[i], static_cast<DWORD>(buffer.size()), &size, buffer.data()))
            continue;
        auto const* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER const*>(buffer.data());
        if (!header->pcent || !header->pcent->lpszApplication
            || lstrcmpW(header->pcent->lpszApplication, program) != 0)
            continue;
        visit(*header);
    }
}
