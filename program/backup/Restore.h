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

// What a record image read from a backup file may carry that a due must
// not: a text without its terminator inside its field, a date that is no
// date, an amount that is not a finite number, Remind Me or Paid other than
// 0 and 1 (which a restore keeps as they are).
#define DUE_DAMAGE_TITLE 0x01
#define DUE_DAMAGE_PAY_TO 0x02
#define DUE_DAMAGE_ACCOUNT_NO 0x04
#define DUE_DAMAGE_NOTES 0x08
#define DUE_DAMAGE_DATE 0x10
#define DUE_DAMAGE_AMOUNT 0x20
#define DUE_DAMAGE_REMIND 0x40
#define DUE_DAMAGE_PAID 0x80

// The DUE_DAMAGE_ flags of a record image as the file holds it.
DWORD dueDamage(const DueRecord* image);

// Who reads a backup file through readBackupFile, and what it is told.
struct BackupFileReader {
    void* context;
    // Once the count is read (never for a file too short for it); held is
    // how many whole records the file's size holds, -1 when unknown.
    void (*counted)(void* context, LONG count, LONG held);
    // Each record image in turn, as the file holds it, with its damage;
    // FALSE ends the reading (RESTORE_STORE_FAILED).
    BOOL (*record)(void* context, const DueRecord* image, DWORD damage);
};

// Reads a count and then whole records from stream, handing each to the
// reader until the count is reached, the stream runs short or the reader
// says stop. Only whole records are handed on, and no more than the file's
// size can hold, whatever its count says. Fills report's end, count and
// added (the records the reader took).
void readBackupFile(FILE* stream, const BackupFileReader* reader, RestoreReport* report);

// readBackupFile passing each record, made safe (sanitizeRestoredDue,
// clearImpossibleAmount), to add until add fails. Fills report; shows
// nothing.
void readBackupDues(FILE* stream, AddDueFunction add, RestoreReport* report);

// readBackupDues from the file at path into the store (addDue).
void restoreFromFile(LPCWSTR path, RestoreReport* report);

// The Restore command: restoreFromFile on "My Documents\Vantrel.dat"; a
// damaged or cut file is told in a message box (caption "Vantrel").
void restoreDues();
