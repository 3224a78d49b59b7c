// The benchmarks' sample dues.
#include "DueSamples.h"

#include "Schema.h"

#include <windows.h>

#include <cstdio>
#include <unistd.h>

// Makes the dues the benchmarks store and the same dues as rows for raw SQLite, plus a direct
// write path and a memory reading. tunedDues builds all the records with sampleDue, then lets
// tunedRowOf point each row into its record. Values depend only on index and count, so equal
// arguments give equal dues.
DueRecord sampleDue(int index, int count)
{
    SYSTEMTIME first {};
    first.wYear = 1995;
    first.wMonth = 1;
    first.wDay = 1;
    first.wHour = 9;
    FILETIME start;
    SystemTimeToFileTime(&first, &start);
    ULONGLONG ticks = ((ULONGLONG)start.dwHighDateTime << 32) | start.dwLowDateTime;
    // Dividing before multiplying keeps this within 64 bits: the twenty years are about 6.3e15
    // ticks, which times an index above 2924 would overflow. With count 1000 the step is 7.3 days,
    // so index 10 falls on 15 March 1995 at 09:00. count must not be zero.
    ticks += 20ULL * 365 * 24 * 3600 * 10000000ULL / (ULONGLONG)count * (ULONGLONG)index;
    // Whole minutes, as the editor stores them.
    ticks -= ticks % (60ULL * 10000000ULL);
    FILETIME when { (DWORD)ticks, (DWORD)(ticks >> 32) };
    DueRecord due;
    resetDue(due);
    FileTimeToSystemTime(&when, &due.dueDate);
    wsprintfW(due.title, u"Electricity bill %d", index);
    lstrcpyW(due.payTo, u"City Power and Light");
    wsprintfW(due.accountNo, u"ACC-%d", index);
    lstrcpyW(due.notes, u"Pay online before the end of the month");
    due.amount = 10.0 + index % 90;
    due.paid = index % 3 == 0;
    due.seriesId = (DWORD)(index % 50);
    return due;
}

TunedDue tunedRowOf(DueRecord const& due, uint32_t oid)
{
    FILETIME time;
    SystemTimeToFileTime(&due.dueDate, &time);
    TunedDue row {};
    row.oid = oid;
    row.title = (uint16_t const*)due.title;
    // Joined into one 64-bit number, the FILETIME sorts as an integer in date order.
    row.due_date = (int64_t)(((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime);
    row.remind = due.remind;
    row.amount = due.amount;
    row.pay_to = (uint16_t const*)due.payTo;
    row.account_no = (uint16_t const*)due.accountNo;
    row.paid = due.paid;
    row.notes = (uint16_t const*)due.notes;
    row.series_id = due.seriesId;
    return row;
}

TunedDues tunedDues(int count)
{
    TunedDues dues;
    dues.records.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        dues.records.push_back(sampleDue(i, count));
    // Rows are made only once the records are complete, since a growing vector would move the
    // texts they point to.
    dues.rows.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        dues.rows.push_back(tunedRowOf(dues.records[(size_t)i], (uint32_t)(i + 1)));
    return dues;
}

double residentMegabytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long pages = 0;
    long resident = 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

CEOID writeDueDirectly(DueStore& store, HANDLE database, DueRecord due)
{
    CEPROPVAL props[DUE_PROP_COUNT];
    buildDueProps(due, props);
    CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, props);
    due.oid = oid;
    // The first props were built before the identifier was known, so they are built again.
    buildDueProps(due, props);
    store.writeRecord(database, oid, DUE_PROP_COUNT, props);
    return oid;
}
