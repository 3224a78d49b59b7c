// backupFilePath: the device path of a file in "My Documents".
#include "BackupPath.h"

#include <shlobj.h>
#include <strsafe.h>

BOOL backupFilePath(LPCWSTR fileName, WCHAR* path)
{
    path[0] = 0;
    // The folder is not created: a device without it has nowhere to keep
    // a backup, and a restore then finds nothing.
    if (!SHGetSpecialFolderPath(NULL, path, CSIDL_PERSONAL, FALSE)) {
        path[0] = 0;
        return FALSE;
    }
    if (FAILED(StringCchCatW(path, MAX_PATH, TEXT("\\")))
        || FAILED(StringCchCatW(path, MAX_PATH, fileName))) {
        path[0] = 0;
        return FALSE;
    }
    return TRUE;
}
