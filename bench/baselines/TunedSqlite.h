/* The anchor every due benchmark is measured against: the same ten-column
 * due rows in plain SQLite, tuned as well as SQLite allows for this work
 * (WAL and synchronous=FULL as the object store, no connection mutex,
 * memory-mapped reads, a large page cache, statements prepared once, rows
 * clustered by due date so that the ordered scan is one pass over the
 * table). Written in C, as a program doing this work by hand would be. */
#ifndef VANTREL_BENCH_TUNED_SQLITE_H
#define VANTREL_BENCH_TUNED_SQLITE_H

#include <sqlite3.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One due as the raw table holds it; texts are UTF-16, terminated. */
typedef struct TunedDue {
    uint32_t oid;
    const uint16_t* title;
    int64_t due_date; /* FILETIME ticks */
    int32_t remind;
    double amount;
    const uint16_t* pay_to;
    const uint16_t* account_no;
    int32_t paid;
    const uint16_t* notes;
    uint32_t series_id;
} TunedDue;

/* What the scan reads each row into: fixed fields, as a program keeps a due. */
typedef struct TunedRow {
    uint32_t oid;
    uint16_t title[100];
    int64_t due_date;
    int32_t remind;
    double amount;
    uint16_t pay_to[100];
    uint16_t account_no[100];
    int32_t paid;
    uint16_t notes[256];
    uint32_t series_id;
} TunedRow;

typedef struct TunedStore {
    sqlite3* db;
    sqlite3_stmt* scan;
} TunedStore;

/* A fresh database in `path` (an existing file is replaced) holding the
 * dues, inserted in one transaction. Null on failure. */
TunedStore* tuned_create(const char* path, const TunedDue* dues, size_t count);
/* A new connection, tuned as above, to a file tuned_create made. Null on
 * failure. */
TunedStore* tuned_open(const char* path);
/* Reads every row in due-date order into a TunedRow and hands it to
 * `visit`. Returns the rows read. */
size_t tuned_ordered_scan(TunedStore* store, void (*visit)(const TunedRow*, void*), void* context);
void tuned_close(TunedStore* store);

#ifdef __cplusplus
}
#endif

#endif
