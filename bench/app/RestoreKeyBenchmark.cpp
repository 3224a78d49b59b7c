// A restore of a backup holding n dues, half of them with "Remind Me" (or
// none), into an empty phone, through the device: from the key that
// confirms it to idle, which includes every write and registration, the
// refill of the list and the one commit of the whole action. Its anchor, in
// the same run, is the tuned raw insert of the same rows in one transaction
// into a fresh file (TunedSqlite.h); the goal is a ratio of at most 5.
#include <windbase.h>
#include <windows.h>

#include <ProgramResources.h>
#include <TestDevice.h>

#include "kernel/Environment.h"
#include "objectstore/ObjectStore.h"

#include "Backup.h"
#include "BackupPath.h"
#include "DueStore.h"
#include "ReminderScheduler.h"
#include "Schema.h"
#include "resource.h"

#include <DueSamples.h>
#include <MenuKeys.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>

namespace {

// A backup file of the dues, written from a store that holds them (their
// reminders are not registered: the restore registers them).
void writeBackupOf(std::vector<DueRecord> const& dues, std::filesystem::path const& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "My Documents");
    Kernel::set_state_folder(folder);
    ObjectStore::open(ObjectStore::store_file_in(folder));
    ensureDatabase();
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    for (DueRecord const& due : dues)
        writeDueDirectly(store, database, due);
    store.closeDatabase(database);
    ObjectStore::commit();
    WCHAR path[MAX_PATH];
    WCHAR temp[MAX_PATH];
    backupFilePath(BACKUP_FILE_NAME, path);
    backupFilePath(BACKUP_TEMP_FILE_NAME, temp);
    if (writeBackup(path, temp).result != BACKUP_WRITTEN)
        abort();
    ObjectStore::close();
}

WORD storedDues(Device::TestDevice& device)
{
    return device.on_gui([] {
        CEOID oid = 0;
        HANDLE database = CeOpenDatabase(&oid, const_cast<LPWSTR>(DUE_DATABASE_NAME), 0, 0, NULL);
        if (database == INVALID_HANDLE_VALUE)
            return WORD(0);
        CloseHandle(database);
        CEOIDINFO info;
        return CeOidGetInfo(oid, &info) ? info.infDatabase.wNumRecords : WORD(0);
    });
}

void BM_RestoreKeyToIdle(benchmark::State& state)
{
    int count = (int)state.range(0);
    bool reminders = state.range(1) != 0;
    TunedDues dues = tunedDues(count);
    for (size_t i = 0; i < dues.records.size(); ++i) {
        dues.records[i].remind = reminders && i % 2 == 0;
        dues.records[i].paid = 0;
        dues.rows[i].remind = dues.records[i].remind;
        dues.rows[i].paid = 0;
    }
    std::filesystem::path root = std::filesystem::temp_directory_path() / "vantrel-bench-app-restore";
    writeBackupOf(dues.records, root / "source");
    std::filesystem::path backup = root / "source" / "My Documents" / "Vantrel.dat";

    double restoreSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        std::filesystem::path folder = root / "phone";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "My Documents");
        std::filesystem::copy_file(backup, folder / "My Documents" / "Vantrel.dat");
        Device::TestDeviceOptions options;
        options.state_folder = folder;
        options.local_time = "2005-06-15T10:30:00";
        auto device = Device::TestDevice::start_program(options);
        std::vector<unsigned> digits;
        if (!device->on_gui([&] { return digitsFor(softKeyMenu(true), IDM_RESTORE, digits); })) {
            state.SkipWithError("Restore is not in the menu");
            break;
        }
        device->press(Device::Key::Soft1);
        device->wait_for_idle();
        for (unsigned digit : digits) {
            device->press(digit);
            device->wait_for_idle();
        }
        // The question whether to restore: yes.
        auto start = std::chrono::steady_clock::now();
        device->press(Device::Key::Soft1);
        device->device().wait_for_idle(std::chrono::seconds(3600));
        auto middle = std::chrono::steady_clock::now();
        TunedStore* raw = tuned_create((root / "raw.db").c_str(), dues.rows.data(), dues.rows.size());
        auto end = std::chrono::steady_clock::now();
        if (!raw || storedDues(*device) != (WORD)std::min(count, 0xFFFF))
            state.SkipWithError("the restore or its anchor did not store every due");
        if (raw)
            tuned_close(raw);
        double restore = std::chrono::duration<double>(middle - start).count();
        restoreSeconds += restore;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(restore);
    }
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1000 / (double)state.iterations());
    state.counters["ratio"] = benchmark::Counter(restoreSeconds / rawSeconds);
    std::filesystem::remove_all(root);
}

}

BENCHMARK(BM_RestoreKeyToIdle)
    ->Args({ 10000, 1 })
    ->Args({ 10000, 0 })
    ->Args({ 65535, 0 })
    ->Args({ 65535, 1 })
    ->ArgNames({ "dues", "remind" })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
