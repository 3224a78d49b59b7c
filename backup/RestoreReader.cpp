// The backup file's reader: a count, then whole 1152-byte record images,
// each made safe to store before it is handed on.
#include "Restore.h"

#include "BinaryArchive.h"

// A text read from a file may lack its terminator: it ends at its field's
// end, never past it, and a cut never leaves half a surrogate pair.
static void cutText(WCHAR* text, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        if (text[i] == 0)
            return;
    }
    text[width - 1] = 0;
    if (width >= 2 && text[width - 2] >= 0xD800 && text[width - 2] <= 0xDBFF)
        text[width - 2] = 0;
}

BOOL sanitizeRestoredDue(DueRecord* record)
{
    cutText(record->title, DUE_TITLE_LENGTH);
    cutText(record->payTo, DUE_PAY_TO_LENGTH);
    cutText(record->accountNo, DUE_ACCOUNT_NO_LENGTH);
    cutText(record->notes, DUE_NOTES_LENGTH);

    FILETIME check;
    if (SystemTimeToFileTime(&record->dueDate, &check))
        return FALSE;
    DueRecord reset;
    resetDue(reset);
    record->dueDate = reset.dueDate;
    return TRUE;
}

void readBackupDues(FILE* stream, AddDueFunction add, RestoreReport* report)
{
    report->end = RESTORE_COMPLETE;
    report->count = 0;
    report->added = 0;
    report->redated = 0;

    DueRecord image;
    resetDue(image);
    BinaryArchive archive(stream);

    LONG count = 0;
    if (archive.read4(&count) != 1) {
        report->end = RESTORE_NO_COUNT;
    } else if (count < 0) {
        report->count = count;
        report->end = RESTORE_BAD_COUNT;
    } else {
        report->count = count;
        for (LONG i = 0; i < count; ++i) {
            // A short read leaves the image indeterminate: stop before it
            // can become a due.
            if (archive.readBlock(&image, sizeof(image)) != 1) {
                report->end = RESTORE_ENDED_EARLY;
                break;
            }
            BOOL redated = sanitizeRestoredDue(&image);
            if (add(image) == 0) {
                report->end = RESTORE_STORE_FAILED;
                break;
            }
            ++report->added;
            if (redated)
                ++report->redated;
        }
    }
    archive.detach();
}
