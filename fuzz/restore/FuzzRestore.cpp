// Feeds arbitrary bytes to the backup file's reader as if they were
// "Vantrel.dat" and checks what it hands on: only whole records, never more
// than the count or the bytes allow, every text ended inside its field,
// every date a real date.
#include <stdio.h>
#include <strsafe.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "Restore.h"

static size_t recordsAdded;
static size_t recordsAllowed;

static void require(bool condition)
{
    if (!condition)
        abort();
}

static CEOID countingAdd(DueRecord record)
{
    require(recordsAdded < recordsAllowed);
    require(SUCCEEDED(StringCchLengthW(record.title, DUE_TITLE_LENGTH, NULL)));
    require(SUCCEEDED(StringCchLengthW(record.payTo, DUE_PAY_TO_LENGTH, NULL)));
    require(SUCCEEDED(StringCchLengthW(record.accountNo, DUE_ACCOUNT_NO_LENGTH, NULL)));
    require(SUCCEEDED(StringCchLengthW(record.notes, DUE_NOTES_LENGTH, NULL)));
    FILETIME check;
    require(SystemTimeToFileTime(&record.dueDate, &check) != FALSE);
    ++recordsAdded;
    // Every so often the store "fails", so the early stop is exercised too.
    return (record.seriesId % 97 == 96) ? 0 : (CEOID)(recordsAdded);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == NULL)
        return 0;
    recordsAdded = 0;
    recordsAllowed = size >= 4 ? (size - 4) / sizeof(DueRecord) : 0;

    RestoreReport report;
    readBackupDues(stream, countingAdd, &report);
    fclose(stream);

    require(report.added >= 0 && (size_t)report.added <= recordsAdded);
    require(report.redated <= report.added);
    if (report.end == RESTORE_COMPLETE)
        require(report.count == report.added);
    if (size < 4)
        require(report.end == RESTORE_NO_COUNT && report.added == 0);
    return 0;
}
