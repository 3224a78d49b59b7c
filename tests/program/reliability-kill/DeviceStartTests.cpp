// After kills, the phone starts on the state folder the killed programs left
// and its main screen lists the month's dues from the store; after a backup
// killed half-way, the next start leaves no temporary file behind. The first
// start after a kill checks the store in full and refuses a damaged one.
#include "StoreCheck.h"
#include "WorkerProcess.h"

#include <TestDevice.h>

#include <commctrl.h>

#include "resource.h"

#include <TemporaryFolder.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {

class DeviceStartTest : public ::testing::Test {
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
    }

    // Starts the program on the folder on the 14th of the given month and
    // reads its list.
    int listedRows(int year = 2005, int month = 5)
    {
        Device::TestDeviceOptions options;
        char localTime[32];
        std::snprintf(localTime, sizeof(localTime), "%04d-%02d-14T10:30:00", year, month);
        options.local_time = localTime;
        options.state_folder = m_folder;
        auto device = Device::TestDevice::start_program(options);
        EXPECT_TRUE(device->wait_for_idle());
        return device->on_gui([] {
            HWND main = FindWindowW(u"KestrioClass", u"Vantrel");
            HWND list = main ? GetDlgItem(main, IDC_DUE_LIST) : nullptr;
            return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
        });
    }

    void fill(int count)
    {
        WorkerRun run
            = runWorker({ RELIABILITY_WORKER, "fill", m_folder.string(), std::to_string(count), "1" },
                std::chrono::microseconds(-1));
        ASSERT_EQ(run.exit_code, 0);
    }

    // A program changing dues is killed once it has the store open.
    void killWhileChanging()
    {
        for (int round = 0; round < 20; ++round) {
            WorkerRun run = runWorker(
                { RELIABILITY_WORKER, "dues", m_folder.string(), "5000000", std::to_string(round) },
                std::chrono::milliseconds(150 + 100 * round));
            bool ready = std::find(run.lines.begin(), run.lines.end(), "ready") != run.lines.end();
            if (run.killed && ready)
                return;
        }
        FAIL() << "no kill came while the store was open";
    }

    // Starts the phone on the folder and tells whether its store was
    // checked in full as it opened; the phone is then stopped cleanly.
    bool startCheckedInFull()
    {
        Device::TestDeviceOptions options;
        options.state_folder = m_folder;
        auto device = Device::TestDevice::start_program(options);
        EXPECT_TRUE(device->wait_for_idle());
        EXPECT_FALSE(device->device().store_problem()) << *device->device().store_problem();
        return ObjectStore::checked_in_full();
    }

    TemporaryFolder m_temporary { "kill-start" };
    std::filesystem::path m_folder;
};

std::string fileBytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Overwrites the type byte of an interior page of one of the store's
// indexes. The phone reads records straight from their table, so nothing at
// start reaches this page; only a full check or a later write does.
void damageAnIndexPage(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Folds what the killed program committed into the file, so the page
    // damaged below is the one read.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_schema WHERE name = 'records_by_oid'", -1,
                  &query, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    int64_t page = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    int page_size = 0;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA page_size", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    page_size = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(raw);

    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekg((page - 1) * page_size);
    char type = 0;
    out.read(&type, 1);
    ASSERT_EQ(type, 0x02) << "the index's root is an interior index page";
    out.seekp((page - 1) * page_size);
    out.write("\x7f", 1);
}

// Dues of one month among those stored.
int duesOfMonth(std::map<CEOID, uint64_t> const& dues, int year, int month)
{
    int count = 0;
    for (auto const& [oid, version] : dues) {
        DueRecord due = dueOfVersion(version);
        count += due.dueDate.wYear == year && due.dueDate.wMonth == month;
    }
    return count;
}

}

TEST_F(DeviceStartTest, AfterKillsThePhoneStartsAndListsTheStoredDues)
{
    std::mt19937 random(99);
    uint64_t version = 1;
    // On a busy machine a worker can be killed before its first commit, so
    // while nothing has been stored the rounds go on and wait a little longer
    // each time; once a due is stored the store never holds fewer.
    bool stored = false;
    for (int round = 0; round < 30 || (!stored && round < 200); ++round) {
        auto wait = std::chrono::microseconds(5000 + random() % 30000 + (stored ? 0 : round * 2000));
        WorkerRun run = runWorker({ RELIABILITY_WORKER, "dues", m_folder.string(), std::to_string(version),
                                      std::to_string(random()) },
            wait);
        for (auto const& line : run.lines)
            stored = stored || line.rfind("done add ", 0) == 0;
        version += 100000;
    }
    StoreState state = checkStoreFolder(m_folder);
    ASSERT_TRUE(state.problem.empty()) << state.problem;
    ASSERT_GT(state.versions.size(), 0u);
    // The month of one stored due, so the list has rows to show.
    DueRecord shown = dueOfVersion(state.versions.begin()->second);
    int rows = listedRows(shown.dueDate.wYear, shown.dueDate.wMonth);
    EXPECT_EQ(rows, duesOfMonth(state.versions, shown.dueDate.wYear, shown.dueDate.wMonth));
    EXPECT_GT(rows, 0);
    std::printf("[ figures  ] after 30 kills the phone lists %d of %zu stored dues (those of its month)\n",
        rows, state.versions.size());
}

// The next start removes the temporary file of a backup that was killed
// half-way.
TEST_F(DeviceStartTest, TheNextStartRemovesAKilledBackupsTemporaryFile)
{
    WorkerRun fill = runWorker(
        { RELIABILITY_WORKER, "fill", m_folder.string(), "3000", "1" }, std::chrono::microseconds(-1));
    ASSERT_EQ(fill.exit_code, 0);
    auto temp = m_folder / "My Documents" / "Vantrel.dat.tmp";
    // How long a worker takes to reach its backup depends on the machine's
    // load (and each kill makes the next start check the store in full), so
    // the kill's moment follows what the last round saw: later while kills
    // land before the backup begins, earlier while it gets to its end.
    std::mt19937 random(5);
    long delay_us = 2000;
    for (int round = 0; round < 200 && !std::filesystem::exists(temp); ++round) {
        WorkerRun run = runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() },
            std::chrono::microseconds(delay_us + static_cast<long>(random() % (delay_us / 2 + 1))));
        auto said = [&](char const* prefix) {
            for (auto const& line : run.lines)
                if (line.rfind(prefix, 0) == 0)
                    return true;
            return false;
        };
        if (!said("begin backup"))
            delay_us = delay_us * 3 / 2 + 1000;
        else if (said("done backup"))
            delay_us = std::max(500L, delay_us * 2 / 3);
    }
    ASSERT_TRUE(std::filesystem::exists(temp)) << "no kill landed during the write";
    listedRows();
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// A kill leaves the store unclosed: the next start checks it in full, and
// only that one; a clean stop never costs a check.
TEST_F(DeviceStartTest, OnlyTheFirstStartAfterAKillChecksTheStoreInFull)
{
    ASSERT_NO_FATAL_FAILURE(fill(300));
    EXPECT_FALSE(startCheckedInFull()) << "after the filling program ended cleanly";
    EXPECT_FALSE(startCheckedInFull()) << "after the phone stopped cleanly";
    ASSERT_NO_FATAL_FAILURE(killWhileChanging());
    EXPECT_TRUE(startCheckedInFull()) << "after the kill";
    EXPECT_FALSE(startCheckedInFull()) << "after the checked start stopped cleanly";
}

// After a kill, an index page damaged on the disk is found at start: the
// store is refused with the damaged-store message and nothing is written to
// it. The same file after a clean stop opens, which is why the check runs.
TEST_F(DeviceStartTest, AStoreDamagedInAnInnerPageIsRefusedAtTheStartAfterAKill)
{
    ASSERT_NO_FATAL_FAILURE(fill(3000));
    ASSERT_NO_FATAL_FAILURE(killWhileChanging());
    auto file = ObjectStore::store_file_in(m_folder);
    ASSERT_NO_FATAL_FAILURE(damageAnIndexPage(file));
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-open"));
    std::string damaged = fileBytes(file);

    {
        Device::TestDeviceOptions options;
        options.state_folder = m_folder;
        auto device = Device::TestDevice::start_program(options);
        auto const& problem = device->device().store_problem();
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find("malformed"), std::string::npos) << *problem;
        // Told on the screen as any store that cannot be used.
        device->device().tell_store_problem();
        auto tree = device->tree();
        ASSERT_FALSE(tree.windows.empty());
        EXPECT_EQ(tree.windows[0].class_name, "VantrelSystemMessage");
    }
    EXPECT_EQ(fileBytes(file), damaged) << "the refused store was written";

    // The next start is refused too: the store is still damaged.
    {
        Device::TestDeviceOptions options;
        options.state_folder = m_folder;
        auto device = Device::TestDevice::start_program(options);
        EXPECT_TRUE(device->device().store_problem());
    }

    // Without the kill's mark the same file opens.
    std::filesystem::remove(file.string() + "-open");
    Device::TestDeviceOptions options;
    options.state_folder = m_folder;
    auto device = Device::TestDevice::start_program(options);
    EXPECT_FALSE(device->device().store_problem());
}
