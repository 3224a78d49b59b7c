// Where the backup lives: "Vantrel.dat" in the device's "My Documents"
// folder, and the temporary file a backup is written to before it replaces
// the old one.
#pragma once

#include <windows.h>

#define BACKUP_FILE_NAME TEXT("Vantrel.dat")
// A backup is written here first and moved over BACKUP_FILE_NAME only once
// it is complete. A stray one left by a crash is never read; the next backup
// overwrites it.
#define BACKUP_TEMP_FILE_NAME TEXT("Vantrel.dat.tmp")

// Fills path (MAX_PATH wide characters) with the "My Documents" folder, a
// backslash and fileName. FALSE when the folder is unknown or the path does
// not fit; path is then empty.
BOOL backupFilePath(LPCWSTR fileName, WCHAR* path);
