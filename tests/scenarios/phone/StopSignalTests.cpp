// SIGTERM, SIGINT and SIGHUP end a phone whose GUI thread is busy in a long
// action (a restore of 65,535 dues): the process ends at once, the action
// is not committed, and the socket and the running record go as on an
// orderly stop.
#include "RemindedBackup.h"

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class StopSignal : public testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        if (m_pid > 0 && kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    TemporaryFolder m_temporary { "stop" };
    std::filesystem::path m_root { m_temporary.path() };
    pid_t m_pid { -1 };
};

long long stored_records(std::filesystem::path const& store)
{
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

TEST_P(StopSignal, EndsABusyPhoneAtOnceAndCommitsNothingUnfinished)
{
    int signal = GetParam();
    auto device = m_root / "device";
    std::filesystem::create_directories(device / "My Documents");
    std::filesystem::permissions(device, std::filesystem::perms::owner_all);
    std::filesystem::permissions(device / "My Documents", std::filesystem::perms::owner_all);
    // Restoring 65,535 dues, each with its reminder, keeps the GUI thread
    // busy for well over the stop's grace.
    write_reminded_backup(device / "My Documents" / "Vantrel.dat", 65535);
    // The screenshot of the question tells the test that Yes comes next.
    auto question = m_root / "question.png";
    std::ofstream(m_root / "restore.vscript")
        << "wait\nkey soft1\nkey 5\nscreenshot " << question.string() << "\nkey soft1\nwait\n";

    auto output = m_root / "output.txt";
    m_pid = fork();
    if (m_pid == 0) {
        FILE* out = std::fopen(output.c_str(), "w");
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        execl(VANTREL_BIN, VANTREL_BIN, "--headless", "--device", device.c_str(), "--clock",
            "2005-05-14T10:30", "--tz", "UTC", "--script", (m_root / "restore.vscript").c_str(),
            static_cast<char*>(nullptr));
        _exit(127);
    }
    auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < given_up && !std::filesystem::exists(question)) {
        ASSERT_EQ(waitpid(m_pid, nullptr, WNOHANG), 0) << "the phone ended before its restore began";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(question)) << "the restore question never came";
    // Yes follows at once; the restore then takes far longer than this.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(m_pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(m_pid, &status, 0), m_pid);
    auto took
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    m_pid = -1;
    std::printf(
        "[ figures  ] %s ended a busy phone in %lld ms\n", strsignal(signal), (long long)took.count());

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the phone";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The restore had not finished: nothing of it is in the store.
    EXPECT_EQ(stored_records(device / "objectstore.db"), 0);
    EXPECT_FALSE(std::filesystem::exists(device / "running-device"));
    EXPECT_FALSE(std::filesystem::exists(device / "device.socket"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](testing::TestParamInfo<int> const& info) { return std::string(sigabbrev_np(info.param)); });

}
