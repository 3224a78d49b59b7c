// SHGetSpecialFolderPath: the device paths of the shell's special folders.
#include "LastError.h"

#include <shlobj.h>
#include <winbase.h>

#include <string>

namespace {

// Maps a few CSIDL numbers to fixed device paths and, on request, creates the folder before
// handing the path back. A number outside the switch has no path and fails with
// ERROR_INVALID_PARAMETER.
char16_t const* device_path_of(int folder)
{
    switch (folder) {
    case CSIDL_PERSONAL:
        return u"\\My Documents";
    case CSIDL_MYPICTURES:
        return u"\\My Documents\\My Pictures";
    case CSIDL_MYMUSIC:
        return u"\\My Documents\\My Music";
    case CSIDL_PROGRAM_FILES:
        return u"\\Program Files";
    case CSIDL_WINDOWS:
        return u"\\Windows";
    case CSIDL_APPDATA:
        return u"\\Application Data";
    default:
        return nullptr;
    }
}

}

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR buffer, int folder, BOOL create)
{
    if (!buffer) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char16_t const* path = device_path_of(folder);
    if (!path) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        // Create each level, so "\My Documents\My Pictures" works on a
        // fresh device too.
        std::u16string_view full(path);
        // The search starts at 1 to step over the leading backslash. For "\My Documents\My
        // Pictures" end is first 13, giving "\My Documents", then npos, giving the whole path and
        // ending the loop.
        for (size_t end = full.find(u'\\', 1);; end = full.find(u'\\', end + 1)) {
            std::u16string prefix(full.substr(0, end));
            if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return FALSE;
            if (end == full.npos)
                break;
        }
    }
    // No size is passed in, so the buffer must have room: the longest path here takes 26 units
    // with its terminator.
    lstrcpyW(buffer, path);
    return TRUE;
}
