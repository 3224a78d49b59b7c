// A scripted run shows no reminder dialog, missed or due, and keeps no
// watched mark: a script that moves the clock past a due day leaves the
// next interactive start to reckon from the last time a phone watched.
#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

TEST(ScriptedReminders, AScriptShowsNoReminderAndKeepsNoMark)
{
    TemporaryFolder temporary { "scripted" };
    std::filesystem::path root = temporary.path();
    // A due "Phone bill" with "Remind Me" for now, as a user adds it; then
    // the clock inside its day and past it.
    std::ofstream(root / "run.vscript")
        << "wait\nkey soft1\nkey 1\nkey down\ntype \"Phone bill\"\nkey down 2\n"
           "key action\nkey soft1\nwait\nadvance 60\nwait\ntree "
        << (root / "due.json").string() << "\nclock 2005-05-16T09:00\nwait\ntree "
        << (root / "after.json").string() << "\nquit\n";
    std::string command = std::string(VANTREL_BIN) + " --headless --device '" + (root / "device").string()
        + "' --clock 2005-05-14T10:30 --tz UTC --locale en-US --script '" + (root / "run.vscript").string()
        + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (char const* tree : { "due.json", "after.json" }) {
        std::stringstream json;
        json << std::ifstream(root / tree).rdbuf();
        ASSERT_FALSE(json.str().empty()) << tree;
        EXPECT_NE(json.str().find("Phone bill"), std::string::npos) << tree << ": the due is there";
        EXPECT_EQ(json.str().find("\"role\":\"reminder\""), std::string::npos) << tree << ": " << json.str();
    }
    EXPECT_FALSE(std::filesystem::exists(root / "device" / "reminders-watched"));
}
