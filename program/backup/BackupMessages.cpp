// Message texts of backup and restore, and the error box that shows them.
#include "BackupMessages.h"

#include <strsafe.h>

BOOL backupMessageText(const BackupReport* report, WCHAR* text, size_t cch)
{
    LPCWSTR reason;
    switch (report->result) {
    case BACKUP_CANNOT_CREATE:
        reason = TEXT("The backup file could not be created in My Documents.");
        break;
    case BACKUP_READ_FAILED:
        reason = TEXT("The dues could not be read from the database.");
        break;
    case BACKUP_TARGET_IS_FOLDER:
        reason = TEXT(
            "A folder named Vantrel.dat is in My Documents where the backup file goes; rename or remove it.");
        break;
    case BACKUP_WRITE_FAILED:
        reason = TEXT("The backup could not be written completely; the storage may be full.");
        break;
    default:
        return FALSE;
    }
    StringCchPrintfW(text, cch, TEXT("Backup failed. %s Any earlier backup is left as it was."), reason);
    return TRUE;
}

// Appends a sentence about `count` damaged dues, when there are any.
static void appendCountedNote(WCHAR* text, size_t cch, LONG count, LPCWSTR one, LPCWSTR many)
{
    if (count <= 0)
        return;
    WCHAR note[BACKUP_MESSAGE_CHARS];
    if (count == 1)
        StringCchCopyW(note, BACKUP_MESSAGE_CHARS, one);
    else
        StringCchPrintfW(note, BACKUP_MESSAGE_CHARS, many, (int)count);
    if (text[0] != 0)
        StringCchCatW(text, cch, TEXT(" "));
    StringCchCatW(text, cch, note);
}

BOOL restoreMessageText(const RestoreReport* report, WCHAR* text, size_t cch)
{
    text[0] = 0;
    switch (report->end) {
    case RESTORE_NO_COUNT:
        StringCchCopyW(text, cch,
            TEXT("The backup file is damaged: it is too short to hold any due. Nothing was restored."));
        break;
    case RESTORE_BAD_COUNT:
        StringCchCopyW(text, cch,
            TEXT("The backup file is damaged: its number of dues is not valid. Nothing was restored."));
        break;
    case RESTORE_ENDED_EARLY:
        StringCchPrintfW(text, cch, TEXT("The backup file ended early: restored %d of %d dues."),
            (int)report->added, (int)report->count);
        break;
    case RESTORE_STORE_FAILED:
        StringCchPrintfW(text, cch, TEXT("The dues could not all be stored: restored %d of %d dues."),
            (int)report->added, (int)report->count);
        break;
    default:
        break;
    }
    appendCountedNote(text, cch, report->redated,
        TEXT("1 restored due had an impossible date and was given the current date."),
        TEXT("%d restored dues had an impossible date and were given the current date."));
    appendCountedNote(text, cch, report->cleared,
        TEXT("1 restored due had an amount that is not a number; it was stored as 0."),
        TEXT("%d restored dues had an amount that is not a number; they were stored as 0."));
    return text[0] != 0;
}

void showBackupMessage(LPCWSTR text)
{
    MessageBoxW(GetActiveWindow(), text, TEXT("Vantrel"), MB_OK | MB_ICONERROR);
}
