// The message boxes of a failed backup and of a damaged backup file on a
// running headless device: shown over the active window (which is disabled
// meanwhile), caption "Vantrel", OK only; the command ends when OK is pressed.
#include <windbase.h>
#include <windows.h>

#include <TestDevice.h>

#include <kernel/Environment.h>
#include <kernel/FaultInjection.h>

#include "Backup.h"
#include "DueOperations.h"
#include "Schema.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using Device::Key;

namespace {

// What the test dialog runs once it is up, as a menu command would.
std::function<void()> command;
// Set on the GUI thread by the dialog procedure and read by the test's own thread, so a plain bool
// would be a data race.
std::atomic<bool> commandDone;
constexpr UINT runCommand = WM_APP + 1;

// Runs one command inside a live dialog. The command is called synchronously, so while it sits in
// a message box neither commandDone nor EndDialog is reached.
INT_PTR CALLBACK commandDialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // Posted rather than called, so that WM_INITDIALOG returns first and the command runs from
        // the message loop, with the dialog up to own a message box.
        PostMessageW(dialog, runCommand, 0, 0);
        return TRUE;
    case runCommand:
        // The result is ignored: the call fails if the folder already exists, which suits the
        // command just as well.
        CreateDirectoryW(u"\\My Documents", nullptr);
        command();
        commandDone = true;
        EndDialog(dialog, 7);
        return TRUE;
    }
    return FALSE;
}

// A due with a fixed date, 10 June 2005 08:00. resetDue comes first so that the fields not set
// here have defined values.
DueRecord sampleDue(char16_t const* title)
{
    DueRecord due;
    resetDue(due);
    lstrcpyW(due.title, title);
    due.dueDate.wYear = 2005;
    due.dueDate.wMonth = 6;
    due.dueDate.wDay = 10;
    due.dueDate.wHour = 8;
    due.dueDate.wMinute = 0;
    due.dueDate.wSecond = 0;
    due.dueDate.wMilliseconds = 0;
    return due;
}

class BackupMessageBox : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The faults are cleared here too, because a test that stops early would otherwise leave
        // one armed for the next test.
        m_device.reset();
        Kernel::clear_file_faults();
    }

    // Returns once the device is idle, which means either that the command has finished or that it
    // waits in a message box. The command and the flag are set before the start, since the dialog
    // may use both before start_dialog returns.
    void run(std::function<void()> action)
    {
        command = std::move(action);
        commandDone = false;
        auto dialog
            = Device::DialogTemplateBuilder(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 100, 100, u"Main")
                  .build();
        m_device = Device::TestDevice::start_dialog(dialog, commandDialog);
        ASSERT_TRUE(m_device->wait_for_idle());
    }

    // Needs m_device, so it can be used only after run; commands inside the dialog take
    // Kernel::state_folder() instead.
    std::filesystem::path backupFile() const
    {
        return m_device->state_folder() / "My Documents" / "Vantrel.dat";
    }

    // The error page on top: caption "Vantrel", the message text inside, and
    // the window below it disabled.
    void expectErrorBoxOverDisabledOwner()
    {
        auto tree = m_device->tree();
        User::WindowNode const* box = nullptr;
        User::WindowNode const* owner = nullptr;
        for (auto const& window : tree.windows) {
            if (window.class_name == "SoftKeyBar")
                continue;
            // The first window that is not the soft key bar counts as the box, and a later "Main"
            // as its owner. Without a message box "Main" itself becomes the box and the caption
            // check fails.
            if (!box)
                box = &window;
            else if (!owner && window.text == "Main")
                owner = &window;
        }
        ASSERT_NE(box, nullptr) << m_device->tree_json();
        EXPECT_EQ(box->text, "Vantrel") << m_device->tree_json();
        ASSERT_FALSE(box->children.empty());
        EXPECT_EQ(box->children.front().class_name, "MessageText");
        ASSERT_NE(owner, nullptr) << m_device->tree_json();
        EXPECT_FALSE(owner->enabled);
        EXPECT_FALSE(commandDone);
    }

    void pressOkAndFinish()
    {
        // Soft1 answers the box. The command then returns and the dialog ends with 7, the value
        // given to EndDialog.
        m_device->press(Key::Soft1);
        ASSERT_TRUE(m_device->wait_for_idle());
        EXPECT_TRUE(commandDone);
        EXPECT_EQ(m_device->exit_code(), 7);
    }

    std::unique_ptr<Device::TestDevice> m_device;
};

TEST_F(BackupMessageBox, AFailedBackupIsToldAndTheOldFileKept)
{
    std::vector<char> before;
    run([&] {
        ensureDatabase();
        addDue(sampleDue(u"One"));
        backupDues();
        // The GUI thread may run before start_dialog has returned.
        std::ifstream in(Kernel::state_folder() / "My Documents" / "Vantrel.dat", std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
        addDue(sampleDue(u"Two"));
        // Armed only after the first backup and the second due are stored, so it hits the second
        // backup alone.
        Kernel::fail_file_write_after(1);
        backupDues();
        Kernel::clear_file_faults();
    });
    expectErrorBoxOverDisabledOwner();
    pressOkAndFinish();
    std::ifstream in(backupFile(), std::ios::binary);
    std::vector<char> after((std::istreambuf_iterator<char>(in)), {});
    // Guards the comparison below: had the first backup failed, both vectors would be empty and
    // equal. One due gives 4 bytes of count and one 1152-byte record.
    EXPECT_EQ(before.size(), 4u + 1152);
    EXPECT_EQ(after, before);
}

TEST_F(BackupMessageBox, ACutBackupFileIsToldAfterTheWholeRecordsWereAdded)
{
    run([&] {
        ensureDatabase();
        addDue(sampleDue(u"One"));
        addDue(sampleDue(u"Two"));
        backupDues();
        // The file claims one due more than it holds.
        FILE* file = _wfopen(u"\\My Documents\\Vantrel.dat", u"r+b");
        ASSERT_NE(file, nullptr);
        DWORD count = 3;
        fwrite(&count, 4, 1, file);
        fclose(file);
        restoreDues();
    });
    expectErrorBoxOverDisabledOwner();
    pressOkAndFinish();
}

TEST_F(BackupMessageBox, ASuccessfulBackupAndRestoreShowNothing)
{
    run([&] {
        ensureDatabase();
        addDue(sampleDue(u"One"));
        backupDues();
        restoreDues();
    });
    // No key was pressed, so a finished command shows that no box held it up.
    EXPECT_TRUE(commandDone);
    EXPECT_EQ(m_device->exit_code(), 7);
}

}
