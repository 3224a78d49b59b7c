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

BOOL clearImpossibleAmount(DueRecord* record)
{
    // A finite number minus itself is 0; NaN and the infinities give NaN,
    // which is unequal to everything.
    double amount = record->amount;
    if (amount - amount == 0.0)
        return FALSE;
    record->amount = 0.0;
    return TRUE;
}

// How many whole records lie after the count, from the stream's size; the
// stream is left just after the count. -1 when the size cannot be told.
static LONG recordsInStream(FILE* stream)
{
    long start = ftell(stream);
    if (start < 0 || fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(stream);
    if (fseek(stream, start, SEEK_SET) != 0 || end < start)
        return -1;
    long records = (end - start) / (long)sizeof(DueRecord);
    return records > 0x7FFFFFFFL ? 0x7FFFFFFF : (LONG)records;
}

void readBackupDues(FILE* stream, AddDueFunction add, RestoreReport* report)
{
    report->end = RESTORE_COMPLETE;
    report->count = 0;
    report->added = 0;
    report->redated = 0;
    report->cleared = 0;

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
        // A count larger than the file can hold is not believed: only the
        // records really there are read, and the user is told how many.
        LONG held = recordsInStream(stream);
        LONG toRead = held >= 0 && held < count ? held : count;
        for (LONG i = 0; i < toRead; ++i) {
            // A short read leaves the image indeterminate: stop before it
            // can become a due.
            if (archive.readBlock(&image, sizeof(image)) != 1) {
                report->end = RESTORE_ENDED_EARLY;
                break;
            }
            BOOL redated = sanitizeRestoredDue(&image);
            BOOL cleared = clearImpossibleAmount(&image);
            if (add(image) == 0) {
                report->end = RESTORE_STORE_FAILED;
                break;
            }
            ++report->added;
            if (redated)
                ++report->redated;
            if (cleared)
                ++report->cleared;
        }
        if (report->end == RESTORE_COMPLETE && toRead < count)
            report->end = RESTORE_ENDED_EARLY;
    }
    archive.detach();
}
