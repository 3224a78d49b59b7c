// nextSeriesId, deleteSeries and updateSeries over DueStore.
#include "SeriesOperations.h"

#include <windbase.h>

#include "DueOperations.h"
#include "DueStore.h"
#include "ReminderScheduler.h"
#include "Schema.h"

// The smallest identifier above 0 that no stored due carries; database is
// open on the PROP_SERIES_ID order. 0 only if every identifier is taken.
static DWORD smallestUnusedSeriesId(DueStore& store, HANDLE database)
{
    CEPROPVAL value;
    ZeroMemory(&value, sizeof(value));
    value.propid = PROP_SERIES_ID;
    for (DWORD candidate = 1; candidate != 0; ++candidate) {
        value.val.ulVal = candidate;
        if (store.seekFirstEqual(database, &value) == 0)
            return candidate;
    }
    return 0;
}

DWORD nextSeriesId()
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_SERIES_ID, false);
    if (database == INVALID_HANDLE_VALUE)
        return 0;
    if (store.seekFirst(database) == 0) {
        store.closeDatabase(database);
        return 1;
    }

    // The order is descending, so the first record carries the largest
    // series identifier stored.
    DWORD largest = 0;
    WORD count = 0;
    LPBYTE buffer = NULL;
    DWORD size = 0;
    if (store.readRecord(database, &count, &buffer, &size) != 0) {
        const CEPROPVAL* values = (const CEPROPVAL*)buffer;
        for (WORD i = 0; i < count; ++i) {
            if (HIWORD(values[i].propid) == HIWORD(PROP_SERIES_ID))
                largest = values[i].val.ulVal;
        }
    }
    LocalFree(buffer);

    // One more than 0xFFFFFFFF (a restored file may carry any identifier)
    // would be 0, which means "no series": its members would show no sign
    // and could not be changed or deleted as a series.
    DWORD next = largest + 1;
    if (next == 0)
        next = smallestUnusedSeriesId(store, database);
    store.closeDatabase(database);
    return next;
}

void deleteSeries(DWORD seriesId)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_SERIES_ID, false);
    if (database == INVALID_HANDLE_VALUE)
        return;

    CEPROPVAL member;
    ZeroMemory(&member, sizeof(member));
    member.propid = PROP_SERIES_ID;
    member.val.ulVal = seriesId;

    // Each member is deleted through deleteDue's own handle; this handle
    // keeps its place by key, so the next seek still finds the next member.
    CEOID oid = store.seekFirstEqual(database, &member);
    while (oid != 0) {
        deleteDue(oid);
        reminderScheduler.clearReminder(oid);
        oid = store.seekNextEqual(database, &member);
    }
    store.closeDatabase(database);
}

void updateSeries(DueRecord record)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, true);
    if (database == INVALID_HANDLE_VALUE)
        return;

    DueRecord member;
    resetDue(member);
    if (store.seekFirst(database) == 0) {
        store.closeDatabase(database);
        return;
    }

    for (;;) {
        WORD count = 0;
        LPBYTE buffer = NULL;
        DWORD size = 0;
        CEOID oid = store.readRecord(database, &count, &buffer, &size);
        if (oid == 0) {
            LocalFree(buffer);
            break;
        }
        fillDueFromProps(member, (const CEPROPVAL*)buffer, count);
        LocalFree(buffer);
        if (member.seriesId != record.seriesId)
            continue;

        // Whole fields: a text is never read past its field.
        CopyMemory(member.title, record.title, sizeof(member.title));
        CopyMemory(member.accountNo, record.accountNo, sizeof(member.accountNo));
        CopyMemory(member.payTo, record.payTo, sizeof(member.payTo));
        member.amount = record.amount;

        CEPROPVAL props[DUE_PROP_COUNT];
        if (!buildDueProps(member, props) || store.writeRecord(database, oid, DUE_PROP_COUNT, props) == 0)
            break;
        // A reminder that still named the old title or amount would remind
        // the user of a bill that no longer exists in that form.
        alignReminder(member);
    }
    store.closeDatabase(database);
}
