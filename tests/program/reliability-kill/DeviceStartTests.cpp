// After kills, the phone starts on the state folder the killed programs left
// and its main screen lists the month's dues from the store; after a backup
// killed half-way, the next start leaves no temporary file behind.
#include "StoreCheck.h"
#include "WorkerProcess.h"

#include <TestDevice.h>

#include <commctrl.h>

#include "../../../resources/resource.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace {

class DeviceStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantrel-kill-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        ObjectStore::close();
        Kernel::set_clock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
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

    std::filesystem::path m_folder;
};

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
    std::mt19937 random(5);
    for (int round = 0; round < 50 && !std::filesystem::exists(temp); ++round)
        runWorker({ RELIABILITY_WORKER, "backup", m_folder.string() },
            std::chrono::microseconds(2000 + random() % 40000));
    ASSERT_TRUE(std::filesystem::exists(temp)) << "no kill landed during the write";
    listedRows();
    EXPECT_FALSE(std::filesystem::exists(temp));
}
