// Walks N dues in due-date order through DueStore (open, seekFirst,
// readRecord until 0, close, each record filled into a DueRecord) and, in the
// same iteration, reads the same dues with a plain SQLite query of a plain
// table into DueRecords; the ratio of the two is the "ratio" counter. Also
// the insert-then-rewrite pair of a new due inside one transaction, and
// commits per second (one small change each).
#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"
#include "DueStore.h"
#include "Schema.h"
#include "kernel/Environment.h"
#include "objectstore/ObjectStore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace {

struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/vantrel-bench-store-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

DueRecord sampleDue(int i)
{
    DueRecord due;
    resetDue(due);
    wsprintfW(due.title, TEXT("Bill number %d for the house"), i);
    due.dueDate.wYear = (WORD)(2000 + (i * 7919) % 30);
    due.dueDate.wMonth = (WORD)(1 + (i * 31) % 12);
    due.dueDate.wDay = (WORD)(1 + (i * 17) % 28);
    due.dueDate.wHour = (WORD)(i % 24);
    due.dueDate.wMinute = (WORD)(i % 60);
    due.dueDate.wSecond = 0;
    due.dueDate.wMilliseconds = 0;
    due.remind = i % 2;
    due.amount = 10.0 + i * 0.25;
    lstrcpyW(due.payTo, TEXT("Municipal Utilities Company"));
    wsprintfW(due.accountNo, TEXT("ACC-%d-2024"), i);
    due.paid = i % 3 == 0;
    lstrcpyW(due.notes, TEXT("Pay online before the end of the month"));
    due.seriesId = (DWORD)(i % 50);
    return due;
}

// The object store with n dues, and a plain table holding the same dues.
struct Fixture {
    explicit Fixture(int n)
    {
        Kernel::set_state_folder(folder.path);
        ObjectStore::open(ObjectStore::store_file_in(folder.path));
        ensureDatabase();
        DueStore store;
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        for (int i = 0; i < n; i++) {
            DueRecord due = sampleDue(i);
            CEPROPVAL values[DUE_PROP_COUNT];
            buildDueProps(due, values);
            store.writeNewRecord(database, DUE_PROP_COUNT, values);
        }
        store.closeDatabase(database);
        ObjectStore::commit();

        sqlite3_open((folder.path / "raw.db").c_str(), &raw);
        // UTF-16 text, so that the plain query hands out the very code
        // units a DueRecord holds, without conversion.
        sqlite3_exec(raw,
            "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA "
            "cache_size=-65536;"
            "CREATE TABLE dues(oid INTEGER PRIMARY KEY, title TEXT, due_date INTEGER, remind INTEGER, amount "
            "REAL,"
            " pay_to TEXT, account_no TEXT, paid INTEGER, notes TEXT, series_id INTEGER);"
            "CREATE INDEX dues_by_date ON dues(due_date); BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO dues VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < n; i++) {
            DueRecord due = sampleDue(i);
            FILETIME time;
            SystemTimeToFileTime(&due.dueDate, &time);
            sqlite3_bind_int64(insert, 1, i + 1);
            sqlite3_bind_text16(insert, 2, due.title, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(
                insert, 3, (int64_t)(((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime));
            sqlite3_bind_int(insert, 4, due.remind);
            sqlite3_bind_double(insert, 5, due.amount);
            sqlite3_bind_text16(insert, 6, due.payTo, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text16(insert, 7, due.accountNo, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, due.paid);
            sqlite3_bind_text16(insert, 9, due.notes, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 10, due.seriesId);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fixture()
    {
        sqlite3_close(raw);
        ObjectStore::close();
    }
    Folder folder;
    sqlite3* raw { nullptr };
};

void copyText(WCHAR* field, int length, const void* text)
{
    const WCHAR* source = (const WCHAR*)text;
    int i = 0;
    while (source && i < length - 1 && source[i]) {
        field[i] = source[i];
        i++;
    }
    field[i] = 0;
}

// The list fill's way through the store.
int walkDueStore()
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_DUE_DATE, true);
    int count = 0;
    if (store.seekFirst(database) != 0) {
        while (true) {
            DueRecord due;
            resetDue(due);
            WORD props = 0;
            LPBYTE buffer = NULL;
            DWORD size = 0;
            if (store.readRecord(database, &props, &buffer, &size) == 0) {
                LocalFree(buffer);
                break;
            }
            fillDueFromProps(due, (const CEPROPVAL*)buffer, props);
            LocalFree(buffer);
            benchmark::DoNotOptimize(due);
            count++;
        }
    }
    store.closeDatabase(database);
    return count;
}

// The same dues through one plain query.
int walkRaw(sqlite3* raw)
{
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(raw,
        "SELECT oid, title, due_date, remind, amount, pay_to, account_no, paid, notes, series_id FROM dues "
        "ORDER BY due_date, oid",
        -1, &query, nullptr);
    int count = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        DueRecord due;
        resetDue(due);
        due.oid = (CEOID)sqlite3_column_int64(query, 0);
        copyText(due.title, DUE_TITLE_LENGTH, sqlite3_column_text16(query, 1));
        uint64_t ticks = (uint64_t)sqlite3_column_int64(query, 2);
        FILETIME time = { (DWORD)ticks, (DWORD)(ticks >> 32) };
        FileTimeToSystemTime(&time, &due.dueDate);
        due.remind = sqlite3_column_int(query, 3);
        due.amount = sqlite3_column_double(query, 4);
        copyText(due.payTo, DUE_PAY_TO_LENGTH, sqlite3_column_text16(query, 5));
        copyText(due.accountNo, DUE_ACCOUNT_NO_LENGTH, sqlite3_column_text16(query, 6));
        due.paid = sqlite3_column_int(query, 7);
        copyText(due.notes, DUE_NOTES_LENGTH, sqlite3_column_text16(query, 8));
        due.seriesId = (DWORD)sqlite3_column_int64(query, 9);
        benchmark::DoNotOptimize(due);
        count++;
    }
    sqlite3_finalize(query);
    return count;
}

void BM_WalkByDueDate(benchmark::State& state)
{
    int n = (int)state.range(0);
    Fixture fixture(n);
    walkDueStore(); // warm both caches
    walkRaw(fixture.raw);
    double storeSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int walked = walkDueStore();
        auto middle = std::chrono::steady_clock::now();
        int raw = walkRaw(fixture.raw);
        auto end = std::chrono::steady_clock::now();
        if (walked != n || raw != n)
            state.SkipWithError("a walk did not see every due");
        double store = std::chrono::duration<double>(middle - start).count();
        storeSeconds += store;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(store);
    }
    state.counters["store_ms"] = benchmark::Counter(storeSeconds * 1000 / state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1000 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(storeSeconds / rawSeconds);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WalkByDueDate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// addDue's two writes: the new record with PROP_OID 0, then all ten
// properties again with its identifier; the whole run is one transaction.
void BM_InsertThenRewrite(benchmark::State& state)
{
    Fixture fixture(0);
    DueStore store;
    int i = 0;
    for (auto _ : state) {
        DueRecord due = sampleDue(i++);
        due.oid = 0;
        CEPROPVAL values[DUE_PROP_COUNT];
        buildDueProps(due, values);
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, values);
        store.closeDatabase(database);
        due.oid = oid;
        buildDueProps(due, values);
        database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        if (!store.seekToOid(database, oid) || store.writeRecord(database, oid, DUE_PROP_COUNT, values) == 0)
            state.SkipWithError("a write failed");
        store.closeDatabase(database);
    }
    ObjectStore::commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertThenRewrite)->Unit(benchmark::kMicrosecond);

// One durable commit of one small change (synchronous=FULL: a sync each).
void BM_Commit(benchmark::State& state)
{
    Fixture fixture(100);
    DueStore store;
    DueRecord due = sampleDue(1);
    CEPROPVAL values[DUE_PROP_COUNT];
    buildDueProps(due, values);
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, values);
    ObjectStore::commit();
    for (auto _ : state) {
        due.amount += 1.0;
        buildDueProps(due, values);
        store.writeRecord(database, oid, DUE_PROP_COUNT, values);
        if (!ObjectStore::commit())
            state.SkipWithError("a commit failed");
    }
    store.closeDatabase(database);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Commit)->UseRealTime()->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
