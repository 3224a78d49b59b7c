// The backup of every stored due into "My Documents\Vantrel.dat": a 4-byte
// little-endian count, then one 1152-byte DueRecord image per due in the
// database's PROP_OID order.
#pragma once

#include <windows.h>

enum BackupResult {
    BACKUP_WRITTEN, // the new backup replaced the old one
    BACKUP_NO_DUES, // nothing stored: no file written, the old one kept
    BACKUP_CANNOT_CREATE, // the temporary file could not be opened
    BACKUP_READ_FAILED, // the database could not be opened or walked
    BACKUP_WRITE_FAILED, // a write, the flush, the close or the move failed
    BACKUP_TARGET_IS_FOLDER, // a folder stands where the backup file goes
};

struct BackupReport {
    BackupResult result;
    DWORD written; // records in the finished file (BACKUP_WRITTEN only)
};

// Writes every stored due to tempPath and, only when every write and the
// final flush succeeded, moves it over path. On any failure the temporary
// file is removed and path is left as it was. Shows nothing.
BackupReport writeBackup(LPCWSTR path, LPCWSTR tempPath);

// The Backup command: writeBackup on "My Documents\Vantrel.dat"; a failure
// is told in a message box (caption "Vantrel").
void backupDues();

// Removes the temporary file a backup leaves when the program was ended in
// the middle of it (power off, a killed process). Called once at start-up,
// when no backup can be under way.
void removeInterruptedBackup();

// The Restore command, restoreDues, lives beside its reader.
#include "Restore.h"
