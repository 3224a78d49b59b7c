// Walks N dues in due-date order through DueStore (open, seekFirst,
// readRecord until 0, close, each record filled into a DueRecord) and, in the
// same iteration, reads the same rows with the tuned raw ordered scan
// (TunedSqlite.h); the ratio of the two is the "ratio" counter. Also
// the insert-then-rewrite pair of a new due inside one transaction, and
// commits per second (one small change each).
#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"
#include "DueStore.h"
#include "Schema.h"
#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include <DueSamples.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// The object store with n dues, and a plain table holding the same dues.
struct Fixture {
    explicit Fixture(int n)
    {
        Kernel::set_state_folder(folder.path);
        ObjectStore::open(ObjectStore::store_file_in(folder.path));
        ensureDatabase();
        DueStore store;
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        rawDues = tunedDues(n);
        for (DueRecord const& due : rawDues.records) {
            CEPROPVAL values[DUE_PROP_COUNT];
            buildDueProps(due, values);
            store.writeNewRecord(database, DUE_PROP_COUNT, values);
        }
        store.closeDatabase(database);
        ObjectStore::commit();

        raw = tuned_create((folder.path / "raw.db").c_str(), rawDues.rows.data(), rawDues.rows.size());
        if (!raw)
            abort();
    }
    ~Fixture()
    {
        tuned_close(raw);
        ObjectStore::close();
    }
    Folder folder;
    TunedDues rawDues;
    TunedStore* raw { nullptr };
};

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

void consumeRow(TunedRow const* row, void*)
{
    benchmark::DoNotOptimize(row->amount);
}

// The two sides' mean times and their ratio, the goal's figure.
void reportAgainstRaw(benchmark::State& state, double storeSeconds, double rawSeconds)
{
    state.counters["store_ms"] = benchmark::Counter(storeSeconds * 1000 / state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1000 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(storeSeconds / rawSeconds);
}

void BM_WalkByDueDate(benchmark::State& state)
{
    int n = (int)state.range(0);
    Fixture fixture(n);
    walkDueStore(); // warm both caches
    tuned_ordered_scan(fixture.raw, consumeRow, nullptr);
    double storeSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int walked = walkDueStore();
        auto middle = std::chrono::steady_clock::now();
        int raw = tuned_ordered_scan(fixture.raw, consumeRow, nullptr);
        auto end = std::chrono::steady_clock::now();
        if (walked != n || raw != n)
            state.SkipWithError("a walk did not see every due");
        double store = std::chrono::duration<double>(middle - start).count();
        storeSeconds += store;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(store);
    }
    reportAgainstRaw(state, storeSeconds, rawSeconds);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WalkByDueDate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The store's part of a start: the first walk on a store just opened, when
// nothing of it is in memory yet (the file is in the system's cache), beside
// a new raw connection's first ordered scan of the same rows.
void BM_OpenThenFirstWalk(benchmark::State& state)
{
    int n = (int)state.range(0);
    Fixture fixture(n);
    std::filesystem::path rawFile = fixture.folder.path / "raw.db";
    double storeSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        ObjectStore::close();
        tuned_close(fixture.raw);
        auto start = std::chrono::steady_clock::now();
        bool opened = ObjectStore::open(ObjectStore::store_file_in(fixture.folder.path));
        int walked = walkDueStore();
        auto middle = std::chrono::steady_clock::now();
        fixture.raw = tuned_open(rawFile.c_str());
        int raw = fixture.raw ? tuned_ordered_scan(fixture.raw, consumeRow, nullptr) : 0;
        auto end = std::chrono::steady_clock::now();
        if (!opened || !fixture.raw || walked != n || raw != n) {
            state.SkipWithError("a walk did not see every due");
            break;
        }
        double store = std::chrono::duration<double>(middle - start).count();
        storeSeconds += store;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(store);
    }
    reportAgainstRaw(state, storeSeconds, rawSeconds);
}
BENCHMARK(BM_OpenThenFirstWalk)->Arg(10000)->Arg(65535)->UseManualTime()->Unit(benchmark::kMillisecond);

// addDue's two writes: the new record with PROP_OID 0, then all ten
// properties again with its identifier; the whole run is one transaction.
void BM_InsertThenRewrite(benchmark::State& state)
{
    Fixture fixture(0);
    DueStore store;
    int i = 0;
    for (auto _ : state) {
        DueRecord due = sampleDue(i++, 1000);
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
    DueRecord due = sampleDue(1, 1000);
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
