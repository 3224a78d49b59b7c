// Restore: adds every due of a backup file ("My Documents\Vantrel.dat") as a
// new due. Stored dues are never replaced or changed.
#pragma once

#include <stdio.h>
#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"

enum RestoreEnd {
    RESTORE_NO_FILE, // no backup file: nothing done
    RESTORE_COMPLETE, // every due the count announced was added
    RESTORE_NO_COUNT, // the file is too short to hold its count
    RESTORE_BAD_COUNT, // the count is negative
    RESTORE_ENDED_EARLY, // the file ended before the count's last record
    RESTORE_STORE_FAILED, // adding a due failed; the rest was not tried
};

struct RestoreReport {
    RestoreEnd end;
    LONG count; // the count the file announced (0 when unreadable)
    LONG added; // dues added
    LONG redated; // added dues whose date was impossible and was replaced
    LONG cleared; // added dues whose amount was not a finite number, stored as 0
};

// Adds the dues it receives; returns the new due's CEOID, 0 on failure.
typedef CEOID (*AddDueFunction)(DueRecord record);

// Turns a record image read from a file into a due that is safe to store:
// every text is cut at the end of its field, and a date that is not a real
// date (month 13, 30 February, hour 24) becomes the reset date, so the rest
// of the due is kept. TRUE when the date was replaced.
BOOL sanitizeRestoredDue(DueRecord* record);

// An amount that is not a finite number (NaN, an infinity) would turn every
// total into nonsense: it becomes 0. TRUE when it was replaced.
BOOL clearImpossibleAmount(DueRecord* record);

// Reads a count and then whole records from stream, passing each to add
// until the count is reached, the stream runs short or add fails. Only whole
// records are added, and no more than the file's size can hold, whatever
// its count says. Fills report; shows nothing.
void readBackupDues(FILE* stream, AddDueFunction add, RestoreReport* report);

// readBackupDues from the file at path into the store (addDue).
void restoreFromFile(LPCWSTR path, RestoreReport* report);

// The Restore command: restoreFromFile on "My Documents\Vantrel.dat"; a
// damaged or cut file is told in a message box (caption "Vantrel").
void restoreDues();
