// The n-th SQLite I/O call, the n-th LocalAlloc, the n-th file write and the
// n-th rename fail, for every n over a short add / update / delete / backup /
// restore run: nothing crashes, each action is whole or not made at all, a
// failed backup leaves the old file, and the store is whole afterwards.
// Leaks show in the sanitizer build.
#include "FaultRun.h"
#include "FaultVfs.h"

#include <kernel/FaultInjection.h>

#include <TemporaryFolder.h>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { FaultVfs::install(); }
    void TearDown() override { clearFaults(); }

    static void clearFaults()
    {
        FaultVfs::clear();
        Kernel::clear_allocation_faults();
        Kernel::clear_file_faults();
    }

    // What the device leaves open on a folder, closed before the folder goes.
    static void closeFolder()
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
    }
};

// Whether an armed one-shot allocation fault is still waiting: takes up to
// `n` allocations and reports whether one of them failed.
bool allocationFaultStillArmed(uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        HLOCAL block = LocalAlloc(LMEM_FIXED, 8);
        if (!block)
            return true;
        LocalFree(block);
    }
    return false;
}

// The same for a one-shot file-write fault: up to `n` host writes.
bool writeFaultStillArmed(std::filesystem::path const& folder, uint32_t n)
{
    std::u16string name = u"\\My Documents\\probe.bin";
    (void)folder;
    FILE* probe = _wfopen(name.c_str(), u"wb");
    if (!probe)
        return false;
    bool failed = false;
    for (uint32_t i = 0; i < n && !failed; ++i)
        failed = fputc('x', probe) == EOF || fflush(probe) != 0;
    fclose(probe);
    DeleteFileW(name.c_str());
    return failed;
}

}

TEST_F(FaultTest, EveryFailingSqliteIoCallLeavesWholeActions)
{
    for (auto failure : { FaultVfs::Failure::IoError, FaultVfs::Failure::DiskFull }) {
        uint32_t n = 1;
        int failedActions = 0;
        for (;; ++n) {
            TemporaryFolder folder { "fault" };
            FaultRun run(folder.path());
            run.prepare();
            if (HasFatalFailure())
                return;
            FaultVfs::reset_count();
            FaultVfs::fail_after(n, failure, false);
            run.act();
            bool fired = FaultVfs::calls() >= n;
            FaultVfs::clear();
            run.check("I/O call " + std::to_string(n));
            failedActions += run.failedActions();
            closeFolder();
            if (HasFatalFailure() || !fired)
                break;
        }
        std::printf(
            "[ figures  ] %s: the run makes %u SQLite I/O calls; each failed once: %d actions rolled back\n",
            failure == FaultVfs::Failure::IoError ? "I/O error" : "disk full", n - 1, failedActions);
        EXPECT_GT(n, 10u);
    }
}

TEST_F(FaultTest, ASqliteDiskThatStaysBrokenFailsEveryActionCleanly)
{
    // From the n-th call on nothing works any more: every later action fails
    // and the store still holds each action whole or not at all.
    for (uint32_t n = 1; n < 400; n += 7) {
        TemporaryFolder folder { "fault" };
        FaultRun run(folder.path());
        run.prepare();
        if (HasFatalFailure())
            return;
        FaultVfs::reset_count();
        FaultVfs::fail_after(n, FaultVfs::Failure::IoError, true);
        run.act();
        bool fired = FaultVfs::calls() >= n;
        FaultVfs::clear();
        run.check("broken from I/O call " + std::to_string(n));
        closeFolder();
        if (HasFatalFailure() || !fired)
            break;
    }
}

// When the read buffer of a record cannot be allocated, the backup's walk
// ends early; the old file must stay rather than be replaced by one that
// lacks the rest of the dues.
TEST_F(FaultTest, EveryFailingAllocationDuringABackupKeepsTheOldFile)
{
    // Confined to the backup: elsewhere a reminder that cannot be allocated
    // is told in a message box, which needs a device to answer it.
    uint32_t n = 1;
    for (;; ++n) {
        TemporaryFolder folder { "fault" };
        FaultRun run(folder.path());
        run.prepare();
        if (HasFatalFailure())
            return;
        bool fired = false;
        run.act([&](bool before) {
            if (before) {
                Kernel::fail_allocation_after(n, Kernel::FaultMode::Once);
            } else {
                fired = !allocationFaultStillArmed(n);
                Kernel::clear_allocation_faults();
            }
        });
        run.check("allocation " + std::to_string(n));
        closeFolder();
        if (HasFatalFailure() || !fired || n > 5000)
            break;
    }
    std::printf("[ figures  ] the backup makes %u LocalAlloc/LocalReAlloc calls, each failed once\n", n - 1);
    EXPECT_GT(n, 1u);
}

TEST_F(FaultTest, AReadBufferThatCannotBeAllocatedFailsTheRead)
{
    TemporaryFolder folder { "fault" };
    FaultRun run(folder.path());
    run.prepare();
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, true);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    ASSERT_NE(store.seekFirst(database), 0u);
    Kernel::fail_allocation_after(1, Kernel::FaultMode::Once);
    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    SetLastError(0);
    EXPECT_EQ(store.readRecord(database, &count, &buffer, &size), 0u);
    // The documented code when the buffer cannot be grown.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    LocalFree(buffer);
    // The position did not move: the next read gets the same first record.
    buffer = nullptr;
    size = 0;
    EXPECT_NE(store.readRecord(database, &count, &buffer, &size), 0u);
    EXPECT_EQ(count, DUE_PROP_COUNT);
    LocalFree(buffer);
    store.closeDatabase(database);
    closeFolder();
}

TEST_F(FaultTest, EveryFailingFileWriteKeepsTheOldBackup)
{
    uint32_t n = 1;
    for (;; ++n) {
        TemporaryFolder folder { "fault" };
        FaultRun run(folder.path());
        run.prepare();
        if (HasFatalFailure())
            return;
        Kernel::fail_file_write_after(n, Kernel::FaultMode::Once);
        run.expectBackupFailure(BACKUP_WRITE_FAILED);
        run.act();
        bool fired = !writeFaultStillArmed(folder.path(), n);
        Kernel::clear_file_faults();
        run.check("file write " + std::to_string(n));
        closeFolder();
        if (HasFatalFailure() || !fired || n > 1000)
            break;
    }
    std::printf("[ figures  ] the run makes %u host file writes, each failed once\n", n - 1);
    EXPECT_GT(n, 1u);
}

TEST_F(FaultTest, AFullDiskDuringTheBackupKeepsTheOldBackup)
{
    // Once the disk is full every later write fails too.
    for (uint32_t n = 1; n <= 4; ++n) {
        TemporaryFolder folder { "fault" };
        FaultRun run(folder.path());
        run.prepare();
        if (HasFatalFailure())
            return;
        Kernel::fail_file_write_after(n, Kernel::FaultMode::Persistent);
        run.expectBackupFailure(BACKUP_WRITE_FAILED);
        run.act();
        Kernel::clear_file_faults();
        run.check("disk full from write " + std::to_string(n));
        closeFolder();
    }
}

TEST_F(FaultTest, AFailedRenameKeepsTheOldBackup)
{
    TemporaryFolder folder { "fault" };
    FaultRun run(folder.path());
    run.prepare();
    Kernel::fail_rename_after(1, Kernel::FaultMode::Once);
    run.expectBackupFailure(BACKUP_WRITE_FAILED);
    run.act();
    Kernel::clear_file_faults();
    run.check("rename");
    closeFolder();
}
