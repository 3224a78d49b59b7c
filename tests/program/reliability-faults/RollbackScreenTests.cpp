// A change the phone could not commit is undone, and the program is started
// again on what the store holds, with the message over it, before the next
// frame: no frame shows the undone due, and every key works afterwards. The commit is failed with
// the I/O fault seam (always) and with a full tmpfs (as root only).
#include "FaultVfs.h"

#include "PhoneSessionFixture.h"

#include <TemporaryFolder.h>
#include <objectstore/ObjectStore.h>

#include <fstream>
#include <objectstore/RawConnection.h>
#include <sqlite3.h>
#include <sys/mount.h>

using Device::Key;

namespace {

long long stored_dues()
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        ObjectStore::raw_connection(), "SELECT count(*) FROM records", -1, &statement, nullptr);
    long long count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

bool tree_mentions(Device::TestDevice& device, std::string const& text)
{
    return device.tree_json().find(text) != std::string::npos;
}

// New > Due with a title, up to the Save: the frame shown before it.
uint64_t due_ready_to_save(Device::TestDevice& device, std::u16string_view title)
{
    device.press(Key::Soft1);
    device.press(unsigned('1'));
    device.press(Key::Down);
    device.type(title);
    return device.frame().sequence;
}

// New > Due, a title, Save.
void add_due(Device::TestDevice& device, std::u16string_view title)
{
    due_ready_to_save(device, title);
    device.press(Key::Soft1);
    device.wait_for_idle();
}

// From the failed save on, frame by frame: the very next frame already shows
// the program started afresh on the stored dues with the message over it,
// and the keys after it reach that screen, none used up by the restart.
void check_restarted_on_the_store(Device::TestDevice& device, uint64_t before_save)
{
    EXPECT_EQ(device.frame().sequence, before_save + 1) << "no frame shows the undone change";
    auto tree = device.tree();
    ASSERT_FALSE(tree.windows.empty());
    EXPECT_EQ(tree.windows[0].class_name, "VantrelSystemMessage") << device.tree_json();
    auto const* message = User::find_node(
        tree, [](User::WindowNode const& node) { return node.accessible.role == "message"; });
    ASSERT_TRUE(message) << "the message is in the window tree with its text";
    EXPECT_NE(message->text.find("could not be saved and was undone"), std::string::npos) << message->text;
    EXPECT_FALSE(tree_mentions(device, "Undone")) << "the list under the message holds what is stored";
    EXPECT_EQ(device.on_gui([] { return stored_dues(); }), 1);

    device.press(Key::Action);
    EXPECT_EQ(device.frame().sequence, before_save + 2);
    tree = device.tree();
    ASSERT_FALSE(tree.windows.empty());
    EXPECT_NE(tree.windows[0].class_name, "VantrelSystemMessage") << "Action answered the message";
    EXPECT_TRUE(tree_mentions(device, "Kept")) << device.tree_json();
    EXPECT_FALSE(tree_mentions(device, "Undone")) << device.tree_json();
    device.press(Key::Soft2);
    EXPECT_FALSE(device.tree().menus.empty()) << "the new run answers its keys";
    device.press(Key::Back);
}

// Every write from the next on fails as on a full disk: the save's commit.
void fail_every_write(Device::TestDevice& device)
{
    device.on_gui([] { FaultVfs::fail_after(1, FaultVfs::Failure::DiskFull, true); });
}

}

TEST(RollbackScreen, AFailedCommitRestartsTheProgramOnTheStoredDues)
{
    FaultVfs::install();
    PhoneTest::Phone phone;
    add_due(phone.device(), u"Kept");
    ASSERT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);

    uint64_t before_save = due_ready_to_save(phone.device(), u"Undone");
    fail_every_write(phone.device());
    phone.device().press(Key::Soft1);
    EXPECT_EQ(phone.device().frame().sequence, before_save + 1);
    EXPECT_EQ(phone.session().starts(), 2);
    phone.device().on_gui([] { FaultVfs::clear(); });
    check_restarted_on_the_store(phone.device(), before_save);
    EXPECT_EQ(phone.session().starts(), 2);
}

// A scripted device (the program without the phone session around it)
// restarts the same way.
TEST(RollbackScreen, TheScriptedDeviceRestartsTheSameWay)
{
    FaultVfs::install();
    auto device = Device::TestDevice::start_program();
    add_due(*device, u"Kept");
    ASSERT_EQ(device->on_gui([] { return stored_dues(); }), 1);

    uint64_t before_save = due_ready_to_save(*device, u"Undone");
    fail_every_write(*device);
    device->press(Key::Soft1);
    EXPECT_EQ(device->frame().sequence, before_save + 1);
    device->on_gui([] { FaultVfs::clear(); });
    check_restarted_on_the_store(*device, before_save);
}

TEST(RollbackScreen, OnAFullFileSystemTheScreenShowsWhatIsStored)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    TemporaryFolder temporary { "rollback" };
    std::filesystem::path folder = temporary.path();
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    {
        Device::TestDeviceOptions options;
        options.state_folder = folder;
        PhoneTest::Phone phone(options);
        add_due(phone.device(), u"Kept");
        ASSERT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);
        // Fill what is left of the file system, then try to save.
        {
            std::ofstream filler(folder / "filler.bin", std::ios::binary);
            std::string block(4096, 'x');
            while (filler.write(block.data(), std::streamsize(block.size())))
                ;
        }
        uint64_t before_save = due_ready_to_save(phone.device(), u"Undone");
        phone.device().press(Key::Soft1);
        phone.device().wait_for_idle();
        std::filesystem::remove(folder / "filler.bin");
        if (phone.session().starts() == 1) {
            // The save failed before its commit (the editor says so itself);
            // nothing was undone, so nothing restarts.
            EXPECT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);
        } else {
            check_restarted_on_the_store(phone.device(), before_save);
        }
    }
    umount2(folder.c_str(), MNT_DETACH);
}
