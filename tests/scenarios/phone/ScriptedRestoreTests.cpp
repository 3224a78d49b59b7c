// A script restores a full store, every due with its reminder, and goes on:
// the restore ends well within the script's wait for idle, the whole store
// and every reminder are committed, and the script's later steps run.
#include "RemindedBackup.h"

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long count_of(std::filesystem::path const& store, char const* sql)
{
    long long count = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

}

TEST(ScriptedRestore, AFullStoreWithRemindersIsRestoredAndTheScriptGoesOn)
{
    TemporaryFolder temporary { "scripted-restore" };
    std::filesystem::path root = temporary.path();
    std::filesystem::path device = root / "device";
    std::filesystem::create_directories(device / "My Documents");
    std::filesystem::permissions(device, std::filesystem::perms::owner_all);
    std::filesystem::permissions(device / "My Documents", std::filesystem::perms::owner_all);
    write_reminded_backup(device / "My Documents" / "Vantrel.dat", 65535);
    // Menu, Restore, Yes; then a screenshot only a script that went on makes.
    auto after = root / "after.png";
    std::ofstream(root / "restore.vscript")
        << "wait\nkey soft1\nkey 5\nkey soft1\nwait\nscreenshot " << after.string() << "\n";

    std::string command = std::string(VANTREL_BIN) + " --headless --device '" + device.string()
        + "' --clock 2005-05-14T10:30 --tz UTC --script '" + (root / "restore.vscript").string() + "' > '"
        + (root / "output.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream output(root / "output.txt");
    std::string said((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_TRUE(std::filesystem::exists(after)) << "the script gave up before its last step: " << said;
    auto store = device / "objectstore.db";
    EXPECT_EQ(count_of(store, "SELECT count(*) FROM records"), 65535);
    EXPECT_EQ(count_of(store, "SELECT count(*) FROM notifications"), 65535);
}
