// Backup and restore at the sizes a phone can hold, each against a raw
// baseline of the same work measured in the same run: a plain SQLite ordered
// read plus fwrite and fsync of the same bytes for the backup, a plain bulk
// insert in one transaction for the restore. Also a 1,200-member series
// added and deleted as a whole.
#include <windows.h>
#include <windbase.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "../../backup/Backup.h"
#include "../../backup/BackupPath.h"
#include "../../reminders/ReminderScheduler.h"
#include "../../store/DueOperations.h"
#include "../../store/DueStore.h"
#include "../../store/Schema.h"
#include "../../store/SeriesOperations.h"
#include "RawBaseline.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>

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
        DueRecord due = sampleDue(i, false);
        CEPROPVAL props[DUE_PROP_COUNT];
        buildDueProps(due, props);
        CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, props);
        due.oid = oid;
        buildDueProps(due, props);
        store.writeRecord(database, oid, DUE_PROP_COUNT, props);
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

// Restore of a backup holding n dues, half of them with "Remind Me" (none
// with remind:0, to show what the reminders cost), into an empty store,
// committed once as the device commits one user action.
void BM_Restore(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    bool reminders = state.range(1) != 0;
    freshDevice("restore-source");
    DueStore store;
    {
        HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        for (size_t i = 0; i < n; ++i) {
            DueRecord due = sampleDue(i, reminders && i % 2 == 0);
            CEPROPVAL props[DUE_PROP_COUNT];
            buildDueProps(due, props);
            CEOID oid = store.writeNewRecord(database, DUE_PROP_COUNT, props);
            due.oid = oid;
            buildDueProps(due, props);
            store.writeRecord(database, oid, DUE_PROP_COUNT, props);
        }
        store.closeDatabase(database);
        ObjectStore::commit_pending();
    }
    auto source = benchRoot() / "restore-source" / "My Documents" / "Vantrel.dat";
    auto path = backupPath(BACKUP_FILE_NAME);
    auto temp = backupPath(BACKUP_TEMP_FILE_NAME);
    if (writeBackup(path.c_str(), temp.c_str()).result != BACKUP_WRITTEN) {
        state.SkipWithError("could not write the backup to restore");
        return;
    }
    auto kept = benchRoot() / "restore.dat";
    std::filesystem::copy_file(source, kept, std::filesystem::copy_options::overwrite_existing);

    for (auto _ : state) {
        state.PauseTiming();
        freshDevice("restore");
        std::filesystem::copy_file(kept, benchRoot() / "restore" / "My Documents" / "Vantrel.dat");
        state.ResumeTiming();
        RestoreReport report;
        restoreFromFile(path.c_str(), &report);
        ObjectStore::commit_pending();
        if (report.end != RESTORE_COMPLETE || static_cast<size_t>(report.added) != n)
            state.SkipWithError("restore failed");
    }
}

void BM_RawBulkInsertOneTransaction(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state)
        RawBaseline::bulk_insert(benchRoot() / "raw-insert", n);
}

// A monthly series of 1,200 members (a hundred years) added with addDue and
// deleted with deleteSeries, with "Remind Me" set on every member.
void BM_SeriesAddAndDelete1200(benchmark::State& state)
{
    freshDevice("series");
    for (auto _ : state) {
        DWORD seriesId = nextSeriesId();
        for (int i = 0; i < 1200; ++i) {
            DueRecord due = sampleDue(static_cast<size_t>(i), state.range(0) != 0);
            due.seriesId = seriesId;
            due.dueDate.wYear = static_cast<WORD>(2005 + i / 12);
            due.dueDate.wMonth = static_cast<WORD>(1 + i % 12);
            due.dueDate.wDay = 15;
            addDue(due);
        }
        deleteSeries(seriesId);
        ObjectStore::commit_pending();
    }
}

}

BENCHMARK(BM_Backup)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawOrderedReadFwriteFsync)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Restore)->Args({ 10000, 1 })->Args({ 65535, 1 })->Args({ 10000, 0 })->Args({ 65535, 0 })->ArgNames({ "dues", "remind" })->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawBulkInsertOneTransaction)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeriesAddAndDelete1200)->Arg(0)->Arg(1)->ArgNames({ "remind" })->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
