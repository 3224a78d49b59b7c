// The dues the benchmarks store: spread evenly over twenty years from
// January 1995 (about 4, 41 and 269 of them in June 2005 for 1,000, 10,000
// and 65,535), with texts of ordinary length; and the same dues as rows of
// the tuned raw table.
#pragma once

#include "TunedSqlite.h"

#include "DueRecord.h"
#include "DueStore.h"

#include <string>
#include <vector>

DueRecord sampleDue(int index, int count);

// The row of the tuned raw table for a due (its texts point into `due`).
TunedDue tunedRowOf(DueRecord const& due, uint32_t oid);

// Stores a due straight through DueStore, without a reminder, in the two
// writes addDue makes (the record, then its identifier in PROP_OID).
CEOID writeDueDirectly(DueStore& store, HANDLE database, DueRecord due);

// The raw table's rows for the same dues, with the texts they point to.
struct TunedDues {
    std::vector<DueRecord> records;
    std::vector<TunedDue> rows;
};
TunedDues tunedDues(int count);

// The resident set size of this process, in megabytes.
double residentMegabytes();
