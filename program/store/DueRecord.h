// DueRecord: the fixed-size value of one due, exactly the block the backup
// file stores for it; resetDue gives its starting values.
#pragma once

#include <stddef.h>
#include <windbase.h>
#include <windows.h>

#define DUE_TITLE_LENGTH 100
#define DUE_PAY_TO_LENGTH 100
#define DUE_ACCOUNT_NO_LENGTH 100
#define DUE_NOTES_LENGTH 256

struct DueRecord {
    CEOID oid; // 0 for a due not stored
    WCHAR title[DUE_TITLE_LENGTH];
    SYSTEMTIME dueDate; // local wall-clock time
    LONG remind; // 1 set, 0 not set
    double amount;
    WCHAR payTo[DUE_PAY_TO_LENGTH];
    WCHAR accountNo[DUE_ACCOUNT_NO_LENGTH];
    LONG paid; // 1 paid, 0 unpaid
    WCHAR notes[DUE_NOTES_LENGTH];
    DWORD seriesId; // 0 for a single due
};

// The backup file holds this record byte for byte.
static_assert(sizeof(DueRecord) == 1152, "DueRecord must be the 1152-byte backup block");
static_assert(offsetof(DueRecord, oid) == 0, "oid offset");
static_assert(offsetof(DueRecord, title) == 4, "title offset");
static_assert(offsetof(DueRecord, dueDate) == 204, "dueDate offset");
static_assert(offsetof(DueRecord, remind) == 220, "remind offset");
static_assert(offsetof(DueRecord, amount) == 224, "amount offset");
static_assert(offsetof(DueRecord, payTo) == 232, "payTo offset");
static_assert(offsetof(DueRecord, accountNo) == 432, "accountNo offset");
static_assert(offsetof(DueRecord, paid) == 632, "paid offset");
static_assert(offsetof(DueRecord, notes) == 636, "notes offset");
static_assert(offsetof(DueRecord, seriesId) == 1148, "seriesId offset");

// Overwrites every field: oid 0, empty texts, remind, paid, amount and
// seriesId 0, dueDate the current time from GetSystemTime (UTC).
void resetDue(DueRecord& record);
inline void resetDue(DueRecord* record)
{
    resetDue(*record);
}
