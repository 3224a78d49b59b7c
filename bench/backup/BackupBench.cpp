// Backup at the size a phone can hold against a raw baseline of the same
// work measured in the same run (a plain SQLite ordered read plus fwrite and
// fsync of the same bytes), and a whole series created and deleted, each
// against its raw anchor. The restore, key to idle, is in bench/app.
#include <windbase.h>
#include <windows.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "Backup.h"
#include "BackupPath.h"
#include "DueOperations.h"
#include "DueStore.h"
#include "RawBaseline.h"
#include "ReminderScheduler.h"
#include "Schema.h"
#include "SeriesOperations.h"
#include <DueSamples.h>
#include <TunedReminders.h>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr char16_t programPath[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

std::filesystem::path benchRoot()
{
    static std::filesystem::path root = [] {
        char pattern[] = "/tmp/vantrel-bench-backup-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        return std::filesystem::path(pattern);
    }();
    return root;
}

// A fresh device state folder with an empty due database.
void freshDevice(std::string const& name)
{
    static void* instance = nullptr;
    ObjectStore::close();
    auto folder = benchRoot() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "My Documents");
    Kernel::set_state_folder(folder);
    if (!ObjectStore::open(ObjectStore::store_file_in(folder)))
        abort();
    Nls::set_device_locale("en-US");
    if (!instance)
        instance = Kernel::register_module({ programPath, {} });
    reminderScheduler.setUp(static_cast<HINSTANCE>(instance));
    ensureDatabase();
    ObjectStore::commit_pending();
}

DueRecord sampleDue(size_t i, bool remind)
{
    DueRecord due;
    resetDue(due);
    wsprintfW(due.title, u"Due number %u", static_cast<unsigned>(i));
    wsprintfW(due.payTo, u"Payee %u", static_cast<unsigned>(i % 97));
    lstrcpyW(due.accountNo, u"0000-1111-2222");
    lstrcpyW(due.notes, u"Paid by standing order from the current account.");
    due.dueDate.wYear = static_cast<WORD>(2005 + i % 20);
    due.dueDate.wMonth = static_cast<WORD>(1 + i % 12);
    due.dueDate.wDay = static_cast<WORD>(1 + i % 28);
    due.dueDate.wHour = 9;
    due.dueDate.wMinute = 30;
    due.dueDate.wSecond = 0;
    due.dueDate.wMilliseconds = 0;
    due.amount = 10.0 + static_cast<double>(i % 1000);
    due.remind = remind ? 1 : 0;
    due.seriesId = static_cast<DWORD>(i % 50);
    return due;
}

// Stores n dues straight through DueStore (two writes each, as addDue does,
// without reminders) and commits them.
void fillStore(size_t n)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    for (size_t i = 0; i < n; ++i) {
        writeDueDirectly(store, database, sampleDue(i, false));
    }
    store.closeDatabase(database);
    ObjectStore::commit_pending();
}

std::u16string backupPath(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    backupFilePath(name, path);
    return path;
}

void BM_Backup(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    freshDevice("backup");
    fillStore(n);
    auto path = backupPath(BACKUP_FILE_NAME);
    auto temp = backupPath(BACKUP_TEMP_FILE_NAME);
    for (auto _ : state) {
        BackupReport report = writeBackup(path.c_str(), temp.c_str());
        if (report.result != BACKUP_WRITTEN || report.written != n)
            state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (4 + 1152 * n)));
}

void BM_RawOrderedReadFwriteFsync(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    auto folder = benchRoot() / "raw-read";
    sqlite3* db = RawBaseline::open_filled(folder, n);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawBaseline::ordered_read_to_file(db, folder / "raw.dat"));
    RawBaseline::close(db);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (4 + 1152 * n)));
}

// A monthly series of n members (19,200 is sixteen hundred years) added with
// addDue and then deleted as a whole with deleteSeries, each committed as
// the one user action it is; with "Remind Me" on every member or on none.
// Each beside its raw anchor in the same iteration: the same rows and, with
// "Remind Me", one keyed reminder each, inserted and then deleted by series
// in one transaction each (TunedReminders.h). Goals: each at most 3x raw.
void BM_SeriesAddThenDelete(benchmark::State& state)
{
    int members = static_cast<int>(state.range(0));
    bool remind = state.range(1) != 0;
    double addSeconds = 0;
    double deleteSeconds = 0;
    double rawAddSeconds = 0;
    double rawDeleteSeconds = 0;
    for (auto _ : state) {
        freshDevice("series");
        DWORD seriesId = nextSeriesId();
        std::vector<DueRecord> series;
        for (int i = 0; i < members; ++i) {
            DueRecord due = sampleDue(static_cast<size_t>(i), remind);
            due.seriesId = seriesId;
            due.dueDate.wYear = static_cast<WORD>(2005 + i / 12);
            due.dueDate.wMonth = static_cast<WORD>(1 + i % 12);
            due.dueDate.wDay = 15;
            series.push_back(due);
        }
        auto start = std::chrono::steady_clock::now();
        for (DueRecord const& due : series)
            addDue(due);
        ObjectStore::commit_pending();
        auto middle = std::chrono::steady_clock::now();
        deleteSeries(seriesId);
        ObjectStore::commit_pending();
        auto end = std::chrono::steady_clock::now();
        if (DueStore().countRecords(DUE_DATABASE_NAME) != 0)
            state.SkipWithError("members were left");

        std::vector<TunedDue> rows;
        for (size_t i = 0; i < series.size(); ++i)
            rows.push_back(tunedRowOf(series[i], static_cast<uint32_t>(i + 1)));
        TunedReminders* raw = tuned_reminders_create(
            (benchRoot() / "raw-series.db").c_str(), reinterpret_cast<uint16_t const*>(programPath));
        auto rawStart = std::chrono::steady_clock::now();
        bool inserted = raw && tuned_reminders_insert(raw, rows.data(), rows.size());
        auto rawMiddle = std::chrono::steady_clock::now();
        size_t rawDeleted = raw ? tuned_reminders_delete_series(raw, seriesId) : 0;
        auto rawEnd = std::chrono::steady_clock::now();
        tuned_reminders_close(raw);
        if (!inserted || rawDeleted != series.size())
            state.SkipWithError("the raw anchor did not store and delete every member");

        addSeconds += std::chrono::duration<double>(middle - start).count();
        double removal = std::chrono::duration<double>(end - middle).count();
        deleteSeconds += removal;
        rawAddSeconds += std::chrono::duration<double>(rawMiddle - rawStart).count();
        rawDeleteSeconds += std::chrono::duration<double>(rawEnd - rawMiddle).count();
        state.SetIterationTime(removal);
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["add_ms"] = benchmark::Counter(addSeconds * 1000 / iterations);
    state.counters["raw_add_ms"] = benchmark::Counter(rawAddSeconds * 1000 / iterations);
    state.counters["raw_delete_ms"] = benchmark::Counter(rawDeleteSeconds * 1000 / iterations);
    state.counters["add_ratio"] = benchmark::Counter(addSeconds / rawAddSeconds);
    state.counters["delete_ratio"] = benchmark::Counter(deleteSeconds / rawDeleteSeconds);
}
}

BENCHMARK(BM_Backup)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawOrderedReadFwriteFsync)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeriesAddThenDelete)
    ->Args({ 3000, 1 })
    ->Args({ 7993, 1 })
    ->Args({ 19200, 0 })
    ->Args({ 19200, 1 })
    ->ArgNames({ "members", "remind" })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
