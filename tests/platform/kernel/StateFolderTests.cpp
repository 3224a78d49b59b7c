// The state folder: default location, private rights, "My Documents", and
// the lock that keeps a second device process off a folder in use.
#include <gtest/gtest.h>

#include "SecondUser.h"
#include <kernel/Environment.h>
#include <kernel/StateFolder.h>

#include <TemporaryFolder.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opens state folders in a fresh temporary root and checks what is created, what is refused and
// what is left untouched. StateFolder::open returns a folder on success, or else a failure kind
// and a message, and the tests check the wording too. The folder object holds the lock for as long
// as it lives, so scopes decide when another open may succeed. Rivals are forked children that
// answer through their exit status.
class StateFolderTest : public testing::Test {
protected:
    TemporaryFolder m_temporary { "state" };
    // Built from m_temporary, so it must stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path m_root { m_temporary.path() };
};

mode_t mode_of(std::filesystem::path const& path)
{
    // Zeroed first, so a failed stat reads as mode 0 and not as stray memory.
    struct stat info { };
    stat(path.c_str(), &info);
    // The mask drops the file type but keeps the sticky and set-id bits, so 01777 can be compared
    // whole.
    return info.st_mode & 07777;
}

// Sets or removes one environment variable for a scope and puts the former state back at its end.
// A null value means removed.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, char const* value)
        : m_name(name)
    {
        // Copied into a string before the change, because setenv may invalidate the pointer getenv
        // returned.
        if (char const* old = getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // An absent variable is removed again rather than set to an empty string; the optional
        // keeps the two apart.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the literals passed here do.
    char const* m_name;
    std::optional<std::string> m_old;
};

TEST_F(StateFolderTest, DefaultLocation)
{
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(Kernel::default_state_folder_path(), "/data/home/vantrel");
    }
    {
        // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
        ScopedEnvironment data("XDG_DATA_HOME", "relative");
        // HOME is set as well, since the fallback path is built from it and must not depend on who
        // runs the test.
        ScopedEnvironment home("HOME", "/home/someone");
        EXPECT_EQ(Kernel::default_state_folder_path(), "/home/someone/.local/share/vantrel");
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        ScopedEnvironment home("HOME", "/home/someone");
        EXPECT_EQ(Kernel::default_state_folder_path(), "/home/someone/.local/share/vantrel");
    }
}

TEST_F(StateFolderTest, CreatedPrivateWithMyDocuments)
{
    // With no umask to help, a private mode can only come from the code under test. The old mask
    // returns before the first ASSERT, which could leave the test early.
    mode_t old_mask = umask(0);
    auto opened = Kernel::StateFolder::open(m_root / "new" / "device");
    umask(old_mask);
    ASSERT_TRUE(opened.folder) << opened.message;
    EXPECT_EQ(mode_of(m_root / "new" / "device"), 0700u);
    EXPECT_EQ(mode_of(m_root / "new"), 0700u); // parents it made too
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "new" / "device" / "My Documents"));
    // Compared in canonical form, as the temporary root may itself be reached through a link.
    EXPECT_EQ(opened.folder->path(), std::filesystem::canonical(m_root / "new" / "device"));

    opened.folder->make_current();
    EXPECT_EQ(Kernel::state_folder(), opened.folder->path());
    // make_current changed state shared by the whole process, so it is cleared for the tests that
    // follow.
    Kernel::set_state_folder({});
}

TEST_F(StateFolderTest, AnExistingFolderIsUsedAsItIsOrNotAtAll)
{
    // Never narrowed: it may be a folder others rely on (/tmp, a home).
    struct Case {
        // What decides is a write bit for group or others: 0755 & 022 is 0 and passes, while 0770
        // leaves 020 and 0702 leaves 002, so both are refused.
        mode_t mode;
        bool usable;
    } const cases[] = {
        { 0700, true },
        { 0755, true },
        { 0750, true },
        { 0770, false },
        { 0777, false },
        { 01777, false }, // the shared temporary folder's rights
        { 0702, false },
    };
    for (auto const& c : cases) {
        // The number in the name is decimal, so 0700 becomes "mode-448".
        auto folder = m_root / ("mode-" + std::to_string(c.mode));
        std::filesystem::create_directory(folder);
        // Creating a directory is subject to the umask, which would turn 0777 into 0755 under 022;
        // chmod sets the exact bits.
        chmod(folder.c_str(), c.mode);
        auto opened = Kernel::StateFolder::open(folder);
        EXPECT_EQ(bool(opened.folder), c.usable) << std::oct << c.mode << ": " << opened.message;
        EXPECT_EQ(mode_of(folder), c.mode) << std::oct << c.mode;
        if (!c.usable) {
            EXPECT_NE(opened.message.find("other users can write to it"), std::string::npos)
                << opened.message;
            EXPECT_NE(opened.message.find("chmod go-w"), std::string::npos) << opened.message;
            // The refusal has to come before anything is written, so neither of these may appear.
            EXPECT_FALSE(std::filesystem::exists(folder / "My Documents"));
            EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
        }
    }
}

TEST_F(StateFolderTest, AnotherUsersFolderIsRefusedAndLeftAlone)
{
    SKIP_WITHOUT_SECOND_USER(other);
    auto folder = m_root / "theirs";
    std::filesystem::create_directory(folder);
    // A mode that would pass for our own folder, so the owner is the only thing left to object to.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(give_to(folder, *other));
    auto opened = Kernel::StateFolder::open(folder);
    EXPECT_FALSE(opened.folder);
    EXPECT_NE(opened.message.find("belongs to another user"), std::string::npos) << opened.message;
    EXPECT_EQ(mode_of(folder), 0755u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(StateFolderTest, WhatOthersPlantedInsideIsRefused)
{
    // A folder that was once open to everyone may hold entries another
    // account made: each is checked before it is used.
    auto prepare = [&](std::string const& name) {
        auto folder = m_root / name;
        std::filesystem::create_directory(folder);
        // The folder itself passes the check, so a refusal below must come from the entry planted
        // in it.
        chmod(folder.c_str(), 0700);
        return folder;
    };
    {
        auto folder = prepare("open-lock");
        std::ofstream(folder / "device.lock");
        chmod((folder / "device.lock").c_str(), 0666);
        auto opened = Kernel::StateFolder::open(folder);
        EXPECT_FALSE(opened.folder);
        EXPECT_NE(opened.message.find("device.lock: other users can write"), std::string::npos)
            << opened.message;
    }
    {
        auto folder = prepare("open-documents");
        std::filesystem::create_directory(folder / "My Documents");
        chmod((folder / "My Documents").c_str(), 0777);
        auto opened = Kernel::StateFolder::open(folder);
        EXPECT_FALSE(opened.folder);
        EXPECT_NE(opened.message.find("My Documents: other users can write"), std::string::npos)
            << opened.message;
        // The loose mode is reported, not quietly repaired.
        EXPECT_EQ(mode_of(folder / "My Documents"), 0777u);
    }
    {
        // A stale temporary record linked to a file elsewhere: removed and
        // made afresh, so the file elsewhere is not written.
        auto folder = prepare("linked-record");
        std::ofstream(m_root / "elsewhere") << "keep";
        // A hard link gives one file two names, so writing or truncating through
        // running-device.new would alter "elsewhere".
        ASSERT_EQ(link((m_root / "elsewhere").c_str(), (folder / "running-device.new").c_str()), 0);
        auto opened = Kernel::StateFolder::open(folder);
        ASSERT_TRUE(opened.folder) << opened.message;
        std::ifstream in(m_root / "elsewhere");
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(mode_of(folder / "running-device"), 0600u);
        // One link and private rights show the record is a new file of its own, not the planted
        // one renamed.
        EXPECT_EQ(std::filesystem::hard_link_count(folder / "running-device"), 1u);
    }
}

TEST_F(StateFolderTest, ALockFileOfAnotherUserIsRefused)
{
    SKIP_WITHOUT_SECOND_USER(other);
    auto folder = m_root / "device";
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0700);
    std::ofstream(folder / "device.lock");
    // Private rights again, so that only the ownership can cause the refusal.
    chmod((folder / "device.lock").c_str(), 0600);
    ASSERT_TRUE(give_to(folder / "device.lock", *other));
    auto opened = Kernel::StateFolder::open(folder);
    EXPECT_FALSE(opened.folder);
    EXPECT_NE(opened.message.find("device.lock: it belongs to another user"), std::string::npos)
        << opened.message;
}

TEST_F(StateFolderTest, AFileIsNoFolder)
{
    std::ofstream(m_root / "file") << "x";
    auto opened = Kernel::StateFolder::open(m_root / "file");
    EXPECT_FALSE(opened.folder);
    // Told apart from InUse: no other device is involved here.
    EXPECT_EQ(opened.failure, Kernel::StateFolder::Failure::Unusable);
    EXPECT_NE(opened.message.find((m_root / "file").string()), std::string::npos) << opened.message;
}

// What a second process sees, reported through its exit status.
enum ChildResult { opened_it = 10, found_in_use = 11, other_failure = 12 };

// Opens the folder in a forked child and returns a ChildResult, or -1 if the child did not exit
// normally. The child leaves by _exit, so it never runs the destructors of the fixture it shares a
// copy of.
int open_in_child(std::filesystem::path const& folder)
{
    pid_t child = fork();
    if (child == 0) {
        auto opened = Kernel::StateFolder::open(folder);
        if (opened.folder)
            _exit(opened_it);
        bool clear = opened.message.find("another Vantrel device is running on "
                         + std::filesystem::canonical(folder).string())
            != std::string::npos;
        // InUse counts only if the message also names the folder in canonical form; otherwise it
        // is reported as other_failure.
        _exit(opened.failure == Kernel::StateFolder::Failure::InUse && clear ? found_in_use : other_failure);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StateFolderTest, ASecondProcessFindsTheFolderInUse)
{
    auto folder = m_root / "device";
    {
        auto opened = Kernel::StateFolder::open(folder);
        ASSERT_TRUE(opened.folder) << opened.message;
        EXPECT_EQ(open_in_child(folder), found_in_use);

        // The running device can be found, with the URL once recorded.
        auto running = Kernel::running_device(folder);
        ASSERT_TRUE(running);
        EXPECT_EQ(running->pid, getpid());
        // The record exists from the moment of opening, with an empty URL until record_url fills
        // it in.
        EXPECT_EQ(running->url, "");
        ASSERT_TRUE(opened.folder->record_url("http://127.0.0.1:8123/#token=abc"));
        running = Kernel::running_device(folder);
        ASSERT_TRUE(running);
        EXPECT_EQ(running->url, "http://127.0.0.1:8123/#token=abc");

        // Within this process too, a second open is refused.
        auto again = Kernel::StateFolder::open(folder);
        EXPECT_FALSE(again.folder);
        EXPECT_EQ(again.failure, Kernel::StateFolder::Failure::InUse);
        // The message carries the recorded URL, so the user can be led to the running device; its
        // port is looked for here.
        EXPECT_NE(again.message.find("8123"), std::string::npos) << again.message;
    }
    // Once the first device has let go, the folder is free again.
    EXPECT_FALSE(Kernel::running_device(folder));
    // The inner scope has ended and released the lock, so the child that was refused before now
    // succeeds.
    EXPECT_EQ(open_in_child(folder), opened_it);
}

TEST_F(StateFolderTest, TwoFirstStartsOnANewFolderNeverFailEachOther)
{
    // Both children wait on the same pipe, so they open the new folder as
    // nearly at once as the system lets them; whichever creates the lock
    // file, the other takes it or finds the folder in use, never an error.
    for (int round = 0; round < 200; ++round) {
        auto folder = m_root / ("race-" + std::to_string(round));
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            if (child == 0) {
                // Each child must drop its own copy of the write end, or its read would never see
                // the end of the pipe.
                close(start[1]);
                char byte;
                (void)!read(start[0], &byte, 1);
                auto opened = Kernel::StateFolder::open(folder);
                _exit(opened.folder                                             ? opened_it
                        : opened.failure == Kernel::StateFolder::Failure::InUse ? found_in_use
                                                                                : other_failure);
            }
        }
        close(start[0]);
        // This is the starting signal. Nothing is ever written: once the last write end is closed,
        // both reads return at once.
        close(start[1]);
        int results[2] {};
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            waitpid(children[i], &status, 0);
            results[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ASSERT_NE(results[0], other_failure) << "round " << round;
        ASSERT_NE(results[1], other_failure) << "round " << round;
        // Not exactly one: a child lets go of the lock when it exits, so a slower one may open the
        // folder after it. Both succeeding is fine, neither is not.
        ASSERT_TRUE(results[0] == opened_it || results[1] == opened_it) << "round " << round;
    }
}

TEST_F(StateFolderTest, ALockLeftByADeadProcessDoesNotCount)
{
    auto folder = m_root / "device";
    pid_t child = fork();
    if (child == 0) {
        auto opened = Kernel::StateFolder::open(folder);
        // Dies holding the folder, without cleaning up.
        _exit(opened.folder ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must really have held the folder, or the checks below would prove nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child skipped all cleanup, so files it made are still there; what counts is a lock held
    // by a living process, not their presence.
    EXPECT_FALSE(Kernel::running_device(folder));
    auto opened = Kernel::StateFolder::open(folder);
    EXPECT_TRUE(opened.folder) << opened.message;
}

}
