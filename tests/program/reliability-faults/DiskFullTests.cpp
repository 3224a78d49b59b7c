// A full disk: from SQLite's page limit on the store's connection, and from a
// small tmpfs as the state folder (root only). Changes fail cleanly, the
// store stays as it was after the last commit, and everything works again
// once there is room.
#include "FaultRun.h"

#include <TemporaryFolder.h>
#include <gtest/gtest.h>
#include <objectstore/RawConnection.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

void setPageLimit(int64_t pages)
{
    std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
    ASSERT_EQ(sqlite3_exec(ObjectStore::raw_connection(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

int64_t pageCount()
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(ObjectStore::raw_connection(), "PRAGMA page_count", -1, &statement, nullptr);
    int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Adds dues one action at a time until an action cannot be saved; returns
// the dues that were saved.
std::map<CEOID, uint64_t> fillUntilFull(
    uint64_t firstVersion, int limit, bool& becameFull, std::string& reason)
{
    std::map<CEOID, uint64_t> saved;
    becameFull = false;
    for (int i = 0; i < limit; ++i) {
        uint64_t version = firstVersion + static_cast<uint64_t>(i);
        CEOID oid = addDue(dueOfVersion(version));
        if (ObjectStore::commit_pending(&reason) && oid != 0) {
            saved[oid] = version;
            continue;
        }
        ObjectStore::rollback_pending();
        becameFull = true;
        break;
    }
    return saved;
}

std::map<CEOID, uint64_t> walkOpenStore()
{
    StoreState state;
    walkDues(state);
    EXPECT_TRUE(state.problem.empty()) << state.problem;
    return state.versions;
}

class DiskFullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
    }
    void TearDown() override
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    TemporaryFolder m_temporary { "full" };
    std::filesystem::path m_folder;
    bool m_mounted { false };
};

}

TEST_F(DiskFullTest, ThePageLimitFailsTheActionAndRoomMakesItWorkAgain)
{
    std::string reason;
    ASSERT_TRUE(startProgramStore(m_folder, &reason)) << reason;
    setPageLimit(pageCount() + 4);
    bool full = false;
    auto saved = fillUntilFull(1, 2000, full, reason);
    ASSERT_TRUE(full) << "the page limit was never reached";
    EXPECT_FALSE(reason.empty());
    EXPECT_GT(saved.size(), 0u);
    // The program keeps running on the store as it was after the last save.
    EXPECT_EQ(walkOpenStore(), saved);
    EXPECT_EQ(integrityOf(ObjectStore::raw_connection()), "ok");

    // Room again: the next action is saved.
    setPageLimit(1 << 30);
    CEOID oid = addDue(dueOfVersion(100000));
    ASSERT_NE(oid, 0u);
    ASSERT_TRUE(ObjectStore::commit_pending(&reason)) << reason;
    saved[oid] = 100000;
    ObjectStore::close();
    StoreState state = checkStoreFolder(m_folder);
    ASSERT_TRUE(state.problem.empty()) << state.problem;
    EXPECT_EQ(state.versions, saved);
    std::printf("[ figures  ] %zu dues saved before the page limit\n", saved.size() - 1);
}

TEST_F(DiskFullTest, AFullFileSystemFailsActionsAndBackupsCleanly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    if (mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=512k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    m_mounted = true;

    // Room to free later.
    auto filler = m_folder / "filler.bin";
    {
        std::ofstream out(filler, std::ios::binary);
        std::string block(128 * 1024, 'x');
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::string reason;
    ASSERT_TRUE(startProgramStore(m_folder, &reason)) << reason;
    FaultRun backups(m_folder);
    bool full = false;
    auto saved = fillUntilFull(1, 5, full, reason);
    ASSERT_FALSE(full) << reason;
    WCHAR path[MAX_PATH];
    WCHAR temp[MAX_PATH];
    ASSERT_TRUE(backupFilePath(BACKUP_FILE_NAME, path));
    ASSERT_TRUE(backupFilePath(BACKUP_TEMP_FILE_NAME, temp));
    ASSERT_EQ(writeBackup(path, temp).result, BACKUP_WRITTEN);
    Bytes oldBackup = readBytes(backups.backupFile());

    auto more = fillUntilFull(1000, 5000, full, reason);
    ASSERT_TRUE(full) << "the file system never filled up";
    saved.insert(more.begin(), more.end());
    EXPECT_EQ(walkOpenStore(), saved);

    // A backup on the full disk fails and keeps the old file.
    BackupReport report = writeBackup(path, temp);
    EXPECT_NE(report.result, BACKUP_WRITTEN);
    EXPECT_TRUE(readBytes(backups.backupFile()) == oldBackup);
    EXPECT_FALSE(std::filesystem::exists(backups.tempFile()));

    // Space freed: actions and backups work again.
    std::filesystem::remove(filler);
    CEOID oid = addDue(dueOfVersion(100000));
    ASSERT_NE(oid, 0u);
    ASSERT_TRUE(ObjectStore::commit_pending(&reason)) << reason;
    saved[oid] = 100000;
    EXPECT_EQ(writeBackup(path, temp).result, BACKUP_WRITTEN);
    ObjectStore::close();
    StoreState state = checkStoreFolder(m_folder);
    ASSERT_TRUE(state.problem.empty()) << state.problem;
    EXPECT_EQ(state.versions, saved);
    std::printf("[ figures  ] %zu dues saved on a 512 KB file system before it was full\n", saved.size() - 1);
}
