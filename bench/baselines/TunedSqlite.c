/* Tuned raw SQLite on the due rows: the benchmarks' anchor. */
#include "TunedSqlite.h"
#include "TunedExec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The length goes to SQLite in bytes, two per UTF-16 unit, so 5 units bind as 10. SQLITE_STATIC
   means SQLite keeps the pointer without copying, so the text must stay unchanged until the row
   has been stepped. */
static void bind_text(sqlite3_stmt* statement, int index, const uint16_t* text)
{
    sqlite3_bind_text16(statement, index, text, (int)(tuned_units(text) * 2), SQLITE_STATIC);
}

static TunedStore* prepared(sqlite3* db);

TunedStore* tuned_open(const char* path)
{
    sqlite3* db = NULL;
    /* Without SQLITE_OPEN_CREATE a missing file fails here instead of becoming an empty database.
       A negative cache_size counts KiB, so -262144 is 256 MiB. */
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK
        || !tuned_exec(db, "tuned sqlite",
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA mmap_size=1073741824;"
            "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;")) {
        sqlite3_close(db);
        return NULL;
    }
    return prepared(db);
}

TunedStore* tuned_create(const char* path, const TunedDue* dues, size_t count)
{
    char wal[4096];
    snprintf(wal, sizeof wal, "%s-wal", path);
    unlink(path);
    /* A log left by the replaced database must not be met by the new file. */
    unlink(wal);
    sqlite3* db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL)
        != SQLITE_OK)
        return NULL;
    /* The encoding has to be set before the first table exists, since it is fixed from then on. In
       the key, oid orders dues that share a date; a repeated (due_date, oid) pair fails the insert
       and with it the whole call. */
    if (!tuned_exec(db, "tuned sqlite",
            "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;"
            "CREATE TABLE dues(due_date INTEGER NOT NULL, oid INTEGER NOT NULL, title TEXT, remind INTEGER,"
            " amount REAL, pay_to TEXT, account_no TEXT, paid INTEGER, notes TEXT, series_id INTEGER,"
            " PRIMARY KEY(due_date, oid)) WITHOUT ROWID;")) {
        sqlite3_close(db);
        return NULL;
    }
    sqlite3_stmt* insert = NULL;
    if (sqlite3_prepare_v3(db, "INSERT INTO dues VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1,
            SQLITE_PREPARE_PERSISTENT, &insert, NULL)
        != SQLITE_OK) {
        sqlite3_close(db);
        return NULL;
    }
    /* With synchronous=FULL each commit waits for the disk, so one transaction pays that once
       rather than per row. */
    int ok = tuned_exec(db, "tuned sqlite", "BEGIN");
    for (size_t i = 0; ok && i < count; ++i) {
        const TunedDue* due = &dues[i];
        sqlite3_bind_int64(insert, 1, due->due_date);
        sqlite3_bind_int64(insert, 2, due->oid);
        bind_text(insert, 3, due->title);
        sqlite3_bind_int(insert, 4, due->remind);
        sqlite3_bind_double(insert, 5, due->amount);
        bind_text(insert, 6, due->pay_to);
        bind_text(insert, 7, due->account_no);
        sqlite3_bind_int(insert, 8, due->paid);
        bind_text(insert, 9, due->notes);
        sqlite3_bind_int64(insert, 10, due->series_id);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    /* Finalized before any close, because sqlite3_close refuses a connection that still has
       statements. Closing with the transaction open rolls it back. */
    sqlite3_finalize(insert);
    if (!ok || !tuned_exec(db, "tuned sqlite", "COMMIT")) {
        sqlite3_close(db);
        return NULL;
    }
    return prepared(db);
}

/* The statements of a connection that holds the table. */
static TunedStore* prepared(sqlite3* db)
{
    TunedStore* store = malloc(sizeof *store);
    store->db = db;
    store->scan = NULL;
    /* The order is the primary key's, so no sort is needed. tuned_ordered_scan reads these columns
       by position, so both lists must change together. */
    if (sqlite3_prepare_v3(db,
            "SELECT oid, title, due_date, remind, amount, pay_to, account_no, paid, notes, series_id FROM "
            "dues "
            "ORDER BY due_date, oid",
            -1, SQLITE_PREPARE_PERSISTENT, &store->scan, NULL)
        != SQLITE_OK) {
        tuned_close(store);
        return NULL;
    }
    return store;
}

/* room counts units, including the terminator: with room 100, a text of 120 units keeps 99 and
   field[99] is 0. A NULL column gives an empty string. */
static void copy_text(uint16_t* field, size_t room, sqlite3_stmt* statement, int column)
{
    const void* text = sqlite3_column_text16(statement, column);
    size_t length = (size_t)sqlite3_column_bytes16(statement, column) / 2;
    if (length > room - 1)
        length = room - 1;
    if (text)
        memcpy(field, text, length * 2);
    field[length] = 0;
}

/* One row buffer serves the whole scan, so visit must copy whatever it keeps. */
size_t tuned_ordered_scan(TunedStore* store, void (*visit)(const TunedRow*, void*), void* context)
{
    sqlite3_stmt* scan = store->scan;
    size_t rows = 0;
    TunedRow row;
    while (sqlite3_step(scan) == SQLITE_ROW) {
        row.oid = (uint32_t)sqlite3_column_int64(scan, 0);
        copy_text(row.title, 100, scan, 1);
        row.due_date = sqlite3_column_int64(scan, 2);
        row.remind = sqlite3_column_int(scan, 3);
        row.amount = sqlite3_column_double(scan, 4);
        copy_text(row.pay_to, 100, scan, 5);
        copy_text(row.account_no, 100, scan, 6);
        row.paid = sqlite3_column_int(scan, 7);
        copy_text(row.notes, 256, scan, 8);
        row.series_id = (uint32_t)sqlite3_column_int64(scan, 9);
        visit(&row, context);
        ++rows;
    }
    /* Ends the read and readies the statement for the next scan. */
    sqlite3_reset(scan);
    return rows;
}

void tuned_close(TunedStore* store)
{
    sqlite3_finalize(store->scan);
    sqlite3_close(store->db);
    free(store);
}
