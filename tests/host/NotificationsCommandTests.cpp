// `vantrel notifications`: lists what a device registered, as text and as
// JSON, without changing the store file.
#include "HostCommand.h"

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <notify.h>
#include <winbase.h>
#include <windef.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Each test starts from a state folder holding one committed period notification and a closed
// store. The command then runs in-process through run_host, and the tests compare its exit code,
// its captured output and, for JSON, the bytes of the store file before and after.
class NotificationsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        ASSERT_TRUE(ObjectStore::open(ObjectStore::store_file_in(m_folder)));
        CE_NOTIFICATION_TRIGGER trigger {};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = CNT_PERIOD;
        trigger.lpszApplication = const_cast<WCHAR*>(u"\\Program Files\\Vantrel\\Vantrel.exe");
        trigger.lpszArguments = const_cast<WCHAR*>(u"12");
        // SYSTEMTIME puts the day of the week third: 2005, 5, 6, 14 is Saturday, May 14, which the
        // listing must give as 2005-05-14.
        trigger.stStartTime = { 2005, 5, 6, 14, 22, 31, 56, 0 };
        trigger.stEndTime = { 2005, 5, 6, 14, 23, 59, 0, 0 };
        CE_USER_NOTIFICATION user {};
        user.ActionFlags = PUN_DIALOG;
        user.pwszDialogTitle = const_cast<WCHAR*>(u"Orlowen Alarm");
        user.pwszDialogText = const_cast<WCHAR*>(u"Rent \"May\"\n\u20AC500,00");
        ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
        ASSERT_TRUE(ObjectStore::commit());
        ObjectStore::close();
    }

    // The argv pointers lead into `program` and the by-value `arguments`, which both live until
    // run_host returns. The exit code goes out through the reference.
    std::string run(std::vector<std::string> arguments, int& exit_code)
    {
        std::vector<char*> argv;
        std::string program = "vantrel";
        argv.push_back(program.data());
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        testing::internal::CaptureStdout();
        exit_code = run_host(static_cast<int>(argv.size()), argv.data());
        // Text still in the stream's buffer when the capture ends would be missing from the
        // result.
        std::cout.flush();
        return testing::internal::GetCapturedStdout();
    }

    std::string store_bytes()
    {
        std::ifstream in(ObjectStore::store_file_in(m_folder), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TemporaryFolder m_temporary { "notifications-command" };
    std::filesystem::path m_folder;
};

TEST_F(NotificationsCommand, ListsAsJson)
{
    std::string before = store_bytes();
    int exit_code = -1;
    std::string out = run({ "notifications", "--device", m_folder.string(), "--json" }, exit_code);
    EXPECT_EQ(exit_code, 0);
    // Four backslashes in this literal are two in the output, the JSON form of one in the path.
    EXPECT_NE(out.find("\"application\": \"\\\\Program Files\\\\Vantrel\\\\Vantrel.exe\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"arguments\": \"12\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"type\": \"period\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"start\": \"2005-05-14T22:31:56\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"end\": \"2005-05-14T23:59:00\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"title\": \"Orlowen Alarm\""), std::string::npos) << out;
    // The literal is split after \xAC because a hex escape takes every hex digit that follows, and
    // would swallow the 500.
    EXPECT_NE(out.find("\"text\": \"Rent \\\"May\\\"\\u000a\xE2\x82\xAC"
                       "500,00\""),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("\"state\": \"pending\""), std::string::npos) << out;
    EXPECT_EQ(store_bytes(), before) << "the listing changed the store";
}

TEST_F(NotificationsCommand, ListsAsText)
{
    int exit_code = -1;
    std::string out = run({ "notifications", "--device", m_folder.string() }, exit_code);
    EXPECT_EQ(exit_code, 0);
    EXPECT_NE(out.find("arguments    12"), std::string::npos) << out;
    EXPECT_NE(out.find("title        Orlowen Alarm"), std::string::npos) << out;
    // The text form leaves quotes alone and writes the newline as \x0a.
    EXPECT_NE(out.find("text         Rent \"May\"\\x0a"), std::string::npos) << out;
}

TEST_F(NotificationsCommand, MissingFolderFails)
{
    int exit_code = -1;
    run({ "notifications", "--device", (m_folder / "absent").string() }, exit_code);
    EXPECT_EQ(exit_code, 1);
    // The folder is a good one here, so the code 2 comes from the extra argument alone.
    run({ "notifications", "--device", m_folder.string(), "extra" }, exit_code);
    EXPECT_EQ(exit_code, 2);
}

}
