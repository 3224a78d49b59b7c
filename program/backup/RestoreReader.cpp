// The backup file's one reader: a count, then whole 1152-byte record
// images, each handed on with its damage; the restore makes each safe to
// store before it adds it, the host's inspection shows it as it is.
#include "Restore.h"

#include "BinaryArchive.h"

static BOOL isTerminated(const WCHAR* text, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        if (text[i] == 0)
            return TRUE;
    }
    return FALSE;
}

static BOOL isRealDate(const SYSTEMTIME* date)
{
    FILETIME check;
    return SystemTimeToFileTime(date, &check);
}

static BOOL isFiniteAmount(double amount)
{
    // A finite number minus itself is 0; NaN and the infinities give NaN,
    // which is unequal to everything.
    return amount - amount == 0.0;
}

// A text read from a file may lack its terminator: it ends at its field's
// end, never past it, and a cut never leaves half a surrogate pair.
static void cutText(WCHAR* text, size_t width)
{
    if (isTerminated(text, width))
        return;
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

    if (isRealDate(&record->dueDate))
        return FALSE;
    DueRecord reset;
    resetDue(reset);
    record->dueDate = reset.dueDate;
    return TRUE;
}

BOOL clearImpossibleAmount(DueRecord* record)
{
    if (isFiniteAmount(record->amount))
        return FALSE;
    record->amount = 0.0;
    return TRUE;
}

// How many whole records lie after the count, from the stream's size; the
// stream is left just after the count. -1 when the size cannot be told.
DWORD dueDamage(const DueRecord* image)
{
    DWORD damage = 0;
    if (!isTerminated(image->title, DUE_TITLE_LENGTH))
        damage |= DUE_DAMAGE_TITLE;
    if (!isTerminated(image->payTo, DUE_PAY_TO_LENGTH))
        damage |= DUE_DAMAGE_PAY_TO;
    if (!isTerminated(image->accountNo, DUE_ACCOUNT_NO_LENGTH))
        damage |= DUE_DAMAGE_ACCOUNT_NO;
    if (!isTerminated(image->notes, DUE_NOTES_LENGTH))
        damage |= DUE_DAMAGE_NOTES;
    if (!isRealDate(&image->dueDate))
        damage |= DUE_DAMAGE_DATE;
    if (!isFiniteAmount(image->amount))
        damage |= DUE_DAMAGE_AMOUNT;
    if (image->remind != 0 && image->remind != 1)
        damage |= DUE_DAMAGE_REMIND;
    if (image->paid != 0 && image->paid != 1)
        damage |= DUE_DAMAGE_PAID;
    return damage;
}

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

void readBackupFile(FILE* stream, const BackupFileReader* reader, RestoreReport* report)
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
        reader->counted(reader->context, count, recordsInStream(stream));
    } else {
        report->count = count;
        // A count larger than the file can hold is not believed: only the
        // records really there are read, and the user is told how many.
        LONG held = recordsInStream(stream);
        reader->counted(reader->context, count, held);
        LONG toRead = held >= 0 && held < count ? held : count;
        for (LONG i = 0; i < toRead; ++i) {
            // A short read leaves the image indeterminate: stop before it
            // can become a due.
            if (archive.readBlock(&image, sizeof(image)) != 1) {
                report->end = RESTORE_ENDED_EARLY;
                break;
            }
            if (!reader->record(reader->context, &image, dueDamage(&image))) {
                report->end = RESTORE_STORE_FAILED;
                break;
            }
            ++report->added;
        }
        if (report->end == RESTORE_COMPLETE && toRead < count)
            report->end = RESTORE_ENDED_EARLY;
    }
    archive.detach();
}

struct AddingReader {
    AddDueFunction add;
    LONG redated;
    LONG cleared;
};

static void countedForAdding(void*, LONG, LONG) { }

static BOOL addRestoredDue(void* context, const DueRecord* image, DWORD)
{
    AddingReader* adding = (AddingReader*)context;
    DueRecord due = *image;
    BOOL redated = sanitizeRestoredDue(&due);
    BOOL cleared = clearImpossibleAmount(&due);
    if (adding->add(due) == 0)
        return FALSE;
    if (redated)
        ++adding->redated;
    if (cleared)
        ++adding->cleared;
    return TRUE;
}

void readBackupDues(FILE* stream, AddDueFunction add, RestoreReport* report)
{
    AddingReader adding = { add, 0, 0 };
    BackupFileReader reader = { &adding, countedForAdding, addRestoredDue };
    readBackupFile(stream, &reader, report);
    report->redated = adding.redated;
    report->cleared = adding.cleared;
}
