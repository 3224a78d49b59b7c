// restoreDues: opens the backup file and adds each of its whole records as a
// new due through addDue; tells the user when the file was damaged.
#include "Restore.h"

#include "BackupMessages.h"
#include "BackupPath.h"
#include "DueOperations.h"

void restoreFromFile(LPCWSTR path, RestoreReport* report)
{
    FILE* stream = _wfopen(path, TEXT("rb"));
    if (stream == NULL) {
        report->end = RESTORE_NO_FILE;
        report->count = 0;
        report->added = 0;
        report->redated = 0;
        report->cleared = 0;
        return;
    }
    readBackupDues(stream, addDue, report);
    fclose(stream);
}

void restoreDues()
{
    WCHAR path[MAX_PATH];
    RestoreReport report;
    if (!backupFilePath(BACKUP_FILE_NAME, path)) {
        report.end = RESTORE_NO_FILE;
        report.count = 0;
        report.added = 0;
        report.redated = 0;
        report.cleared = 0;
    } else {
        restoreFromFile(path, &report);
    }

    WCHAR text[BACKUP_MESSAGE_CHARS];
    if (restoreMessageText(&report, text, BACKUP_MESSAGE_CHARS))
        showBackupMessage(text);
}
