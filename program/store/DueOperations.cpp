// addDue, loadDue, updateDue and deleteDue over DueStore, with the reminder
// of each due kept in step through the global ReminderScheduler.
#include "DueOperations.h"

#include <strsafe.h>

#include "DueStore.h"
#include "Formatting.h"
#include "ReminderScheduler.h"
#include "Schema.h"

// Length of text limited to limit characters, moved back by one when the
// limit would split a surrogate pair.
static size_t cutLength(LPCWSTR text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    if (length == limit && text[length] != 0 && length > 0) {
        WCHAR last = text[length - 1];
        if (last >= 0xD800 && last <= 0xDBFF)
            --length;
    }
    return length;
}

static void appendCut(WCHAR* text, size_t* used, LPCWSTR part, size_t limit)
{
    size_t length = cutLength(part, limit);
    for (size_t i = 0; i < length; ++i)
        text[(*used)++] = part[i];
    text[*used] = 0;
}

void buildReminderText(LPCWSTR title, LPCWSTR amountText, LPCWSTR dateText, WCHAR* text)
{
    const size_t room = REMINDER_TEXT_CHARS - 1;
    LPCWSTR separator = TEXT(" - ");
    LPCWSTR lineFeed = TEXT("\n");

    // The tail after the title: at most 99 characters of the date and of
    // the amount what the date leaves (a huge amount's whole currency text
    // is longer than 99), so it always fits whole and only the title ever
    // needs cutting.
    size_t dateLength = cutLength(dateText, 99);
    size_t amountLength = cutLength(amountText, room - 4 - dateLength);
    size_t tailLength = 3 + amountLength + 1 + dateLength;

    // A title is at most 99 characters; reading stops inside its field even
    // when it carries no terminator.
    size_t titleRoom = room - tailLength;
    if (titleRoom > 99)
        titleRoom = 99;

    size_t used = 0;
    text[0] = 0;
    appendCut(text, &used, title, titleRoom);
    appendCut(text, &used, separator, 3);
    appendCut(text, &used, amountText, amountLength);
    appendCut(text, &used, lineFeed, 1);
    appendCut(text, &used, dateText, dateLength);
}

void alignReminder(const DueRecord& record)
{
    if (record.remind != 1 || record.paid != 0) {
        reminderScheduler.clearReminder(record.oid);
        return;
    }

    SYSTEMTIME endTime = record.dueDate;
    endTime.wHour = 23;
    endTime.wMinute = 59;
    endTime.wSecond = 0;

    WCHAR dateText[100];
    formatDateTime(record.dueDate, dateText);
    // As much room as the text leaves the amount, so a huge one is whole.
    WCHAR amountText[REMINDER_TEXT_CHARS];
    formatAmountText(record.amount, amountText, REMINDER_TEXT_CHARS - 4 - lstrlenW(dateText));

    WCHAR text[REMINDER_TEXT_CHARS];
    buildReminderText(record.title, amountText, dateText, text);
    reminderScheduler.setReminder(record.oid, record.dueDate, endTime, text);
}

CEOID addDue(DueRecord record)
{
    record.oid = 0;
    CEPROPVAL props[DUE_PROP_COUNT];
    // A date that is not a real date has no FILETIME to store; storing a
    // made-up one would show the user a due they never entered.
    if (!buildDueProps(record, props))
        return 0;

    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    if (database == INVALID_HANDLE_VALUE)
        return 0;
    CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, props);
    store.closeDatabase(database);
    if (oid == 0)
        return 0;

    record.oid = oid;
    updateDue(record);
    return oid;
}

DueRecord loadDue(CEOID oid)
{
    DueRecord record;
    resetDue(record);

    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    if (database == INVALID_HANDLE_VALUE)
        return record;
    if (!store.seekToOid(database, oid)) {
        store.closeDatabase(database);
        return record;
    }

    WORD count = 0;
    LPBYTE buffer = NULL;
    DWORD size = 0;
    if (store.readRecord(database, &count, &buffer, &size) == 0) {
        // The platform may have allocated the buffer before failing.
        LocalFree(buffer);
        store.closeDatabase(database);
        return record;
    }
    fillDueFromProps(record, (const CEPROPVAL*)buffer, count);
    LocalFree(buffer);
    store.closeDatabase(database);
    return record;
}

bool updateDue(DueRecord record)
{
    bool written = false;

    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    if (database != INVALID_HANDLE_VALUE) {
        if (store.seekToOid(database, record.oid)) {
            CEPROPVAL props[DUE_PROP_COUNT];
            if (buildDueProps(record, props))
                written = store.writeRecord(database, record.oid, DUE_PROP_COUNT, props) != 0;
        }
        store.closeDatabase(database);
    }

    alignReminder(record);
    return written;
}

void deleteDue(CEOID oid)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    if (database == INVALID_HANDLE_VALUE)
        return;
    store.deleteRecord(database, oid);
    reminderScheduler.clearReminder(oid);
    store.closeDatabase(database);
}
