// backupDues: streams every stored due, one record image at a time, into a
// temporary file that replaces the previous backup only once it is whole.
#include "Backup.h"

#include <stdio.h>

#include "BackupMessages.h"
#include "BackupPath.h"
#include "BinaryArchive.h"
#include "DueRecord.h"
#include "DueStore.h"
#include "Schema.h"

// Writes the records of the walk; false when a write failed. *written counts
// the records that reached the stream (0 when the database could not be
// opened or yielded no record).
static bool writeDueRecords(BinaryArchive* archive, DWORD* written)
{
    DueStore store;
    DueRecord image;
    // One image serves every record: each stored due carries all ten
    // properties, so every field is overwritten before each write. The bytes
    // after each text's terminator are written too: zero them first, so no
    // stale memory of the program ends up in the user's file.
    ZeroMemory(&image, sizeof(image));
    resetDue(image);
    *written = 0;

    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, true);
    if (database == INVALID_HANDLE_VALUE)
        return true;
    if (store.seekFirst(database) == 0) {
        store.closeDatabase(database);
        return true;
    }

    bool ok = true;
    for (;;) {
        WORD count = 0;
        LPBYTE buffer = NULL;
        DWORD size = 0;
        if (store.readRecord(database, &count, &buffer, &size) == 0) {
            LocalFree(buffer);
            break;
        }
        fillDueFromProps(image, (const CEPROPVAL*)buffer, count);
        LocalFree(buffer);
        if (archive->writeBlock(&image, sizeof(image)) != 1) {
            ok = false;
            break;
        }
        ++*written;
    }
    store.closeDatabase(database);
    return ok;
}

BackupReport writeBackup(LPCWSTR path, LPCWSTR tempPath)
{
    BackupReport report = { BACKUP_NO_DUES, 0 };

    DueStore store;
    DWORD expected = store.countRecords(DUE_DATABASE_NAME);
    if (expected == 0)
        return report;

    // A folder in the backup's place could never be replaced: say so
    // before writing anything.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        report.result = BACKUP_TARGET_IS_FOLDER;
        return report;
    }

    // The old backup stays untouched until the new one is complete. A stray
    // temporary file from an interrupted run is removed, not reused: the new
    // one is always a fresh file of ours.
    DeleteFileW(tempPath);
    FILE* stream = _wfopen(tempPath, TEXT("wb"));
    if (stream == NULL) {
        report.result = BACKUP_CANNOT_CREATE;
        return report;
    }

    BinaryArchive archive(stream);
    bool ok = archive.write4(&expected) == 1;
    DWORD written = 0;
    if (ok)
        ok = writeDueRecords(&archive, &written);

    BackupResult failure = BACKUP_WRITE_FAILED;
    if (ok && written < expected) {
        // A read failed and ended the walk before the dues counted at the
        // start: a backup lacking some of them must not replace a good one.
        ok = false;
        failure = BACKUP_READ_FAILED;
    }
    // The file's count is the number of records it really holds.
    if (ok)
        ok = fseek(stream, 0, SEEK_SET) == 0 && archive.write4(&written) == 1;
    if (ok)
        ok = fflush(stream) == 0;

    archive.detach();
    if (fclose(stream) != 0)
        ok = false;

    if (ok && !MoveFileExW(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ok = false;
    if (!ok) {
        DeleteFileW(tempPath);
        report.result = failure;
        return report;
    }
    report.result = BACKUP_WRITTEN;
    report.written = written;
    return report;
}

void removeInterruptedBackup()
{
    WCHAR tempPath[MAX_PATH];
    if (backupFilePath(BACKUP_TEMP_FILE_NAME, tempPath))
        DeleteFileW(tempPath);
}

void backupDues()
{
    WCHAR path[MAX_PATH];
    WCHAR tempPath[MAX_PATH];
    BackupReport report;
    if (!backupFilePath(BACKUP_FILE_NAME, path) || !backupFilePath(BACKUP_TEMP_FILE_NAME, tempPath)) {
        report.result = BACKUP_CANNOT_CREATE;
        report.written = 0;
    } else {
        report = writeBackup(path, tempPath);
    }

    WCHAR text[BACKUP_MESSAGE_CHARS];
    if (backupMessageText(&report, text, BACKUP_MESSAGE_CHARS))
        showBackupMessage(text);
}
