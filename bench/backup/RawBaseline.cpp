// Plain SQLite and stdio work of the same size as a backup or a restore,
// measured beside them in the same run.
#include "RawBaseline.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace RawBaseline {

// Builds throwaway SQLite databases of fixed-size rows and copies such a table into a flat file.
// open_filled and bulk_insert take the same path: delete the old database file, open a new one,
// insert the rows in one transaction. The first hands its open connection to the caller, who
// passes it to ordered_read_to_file and at last to close; the second closes it itself. A failed
// open, exec or row insert aborts the process.
static void exec(sqlite3* db, char const* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "raw baseline: %s: %s\n", sql, error ? error : "?");
        abort();
    }
}

static sqlite3* open_database(std::filesystem::path const& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        abort();
    // The object store's settings, so both sides pay for the same safety.
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;");
    exec(db,
        "CREATE TABLE IF NOT EXISTS records (oid INTEGER PRIMARY KEY, series INTEGER, due INTEGER, data "
        "BLOB);"
        "CREATE INDEX IF NOT EXISTS by_series ON records(series DESC);"
        "CREATE INDEX IF NOT EXISTS by_due ON records(due);");
    return db;
}

static void insert_rows(sqlite3* db, size_t rows)
{
    std::vector<unsigned char> record(record_size, 0x41);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO records (oid, series, due, data) VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    // One transaction around the loop: with synchronous=FULL, each insert would otherwise be
    // synced to disk as a commit of its own.
    exec(db, "BEGIN");
    for (size_t i = 0; i < rows; ++i) {
        memcpy(record.data(), &i, sizeof(uint32_t));
        sqlite3_bind_int64(insert, 1, (sqlite3_int64)(i + 1));
        sqlite3_bind_int64(insert, 2, (sqlite3_int64)(i % 50));
        sqlite3_bind_int64(
            insert, 3, (sqlite3_int64)(127000000000000000LL + (sqlite3_int64)i * 864000000000LL));
        // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the buffer may change
        // only after the step has run, as it does at the top of the next round.
        sqlite3_bind_blob(insert, 4, record.data(), (int)record.size(), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            abort();
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
}

sqlite3* open_filled(std::filesystem::path const& folder, size_t rows)
{
    std::filesystem::create_directories(folder);
    auto file = folder / "raw.sqlite";
    std::filesystem::remove(file);
    sqlite3* db = open_database(file);
    insert_rows(db, rows);
    return db;
}

void close(sqlite3* db)
{
    sqlite3_close(db);
}

size_t ordered_read_to_file(sqlite3* db, std::filesystem::path const& file)
{
    FILE* stream = fopen(file.c_str(), "wb");
    if (!stream)
        abort();
    uint32_t count = 0;
    // Holds the place of the count, which is known only after the last row and is written over
    // this one below.
    fwrite(&count, 4, 1, stream);
    size_t bytes = 4;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM records ORDER BY oid DESC", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        void const* data = sqlite3_column_blob(select, 0);
        int size = sqlite3_column_bytes(select, 0);
        // With one item of `size` bytes fwrite returns 1 or 0, so a short write adds nothing. Two
        // full records give 4 + 2 * 1152 = 2308.
        bytes += fwrite(data, (size_t)size, 1, stream) * (size_t)size;
        ++count;
    }
    sqlite3_finalize(select);
    fseek(stream, 0, SEEK_SET);
    fwrite(&count, 4, 1, stream);
    // Empties the stdio buffer into the kernel first, as fsync knows nothing of bytes still held
    // in the stream.
    fflush(stream);
    fsync(fileno(stream));
    fclose(stream);
    return bytes;
}

void bulk_insert(std::filesystem::path const& folder, size_t rows)
{
    std::filesystem::create_directories(folder);
    auto file = folder / "bulk.sqlite";
    std::filesystem::remove(file);
    std::filesystem::remove(folder / "bulk.sqlite-wal");
    sqlite3* db = open_database(file);
    insert_rows(db, rows);
    sqlite3_close(db);
}

}
