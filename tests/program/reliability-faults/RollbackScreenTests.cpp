// A change the phone could not commit is undone, and the program is started
// again on what the store holds, with the message over it: its list shows
// no undone due and every key works afterwards. The commit is failed with
// the I/O fault seam (always) and with a full tmpfs (as root only).
#include "FaultVfs.h"

#include "PhoneSessionFixture.h"

#include <TemporaryFolder.h>
#include <objectstore/ObjectStore.h>

#include <fstream>
#include <sqlite3.h>
#include <sys/mount.h>

using Device::Key;

namespace {

long long stored_dues()
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(ObjectStore::connection(), "SELECT count(*) FROM records", -1, &statement, nullptr);
    long long count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// New > Due, a title, Save.
void add_due(PhoneTest::Phone& phone, std::u16string_view title)
{
    phone.device().press(Key::Soft1);
    phone.device().press(unsigned('1'));
    phone.device().press(Key::Down);
    phone.device().type(title);
    phone.device().press(Key::Soft1);
    phone.device().wait_for_idle();
}

bool tree_mentions(PhoneTest::Phone& phone, std::string const& text)
{
    return phone.device().tree_json().find(text) != std::string::npos;
}

void check_restarted_on_the_store(PhoneTest::Phone& phone)
{
    // The message is over the fresh program; once it is dismissed the list
    // holds only what is stored and the keys answer.
    auto tree = phone.device().tree();
    ASSERT_FALSE(tree.windows.empty());
    EXPECT_EQ(tree.windows[0].class_name, "VantrelSystemMessage") << phone.device().tree_json();
    EXPECT_EQ(phone.session().starts(), 2);
    phone.device().press(Key::Action);
    phone.device().wait_for_idle();
    EXPECT_TRUE(phone.main_screen_exists());
    EXPECT_EQ(phone.caption(), u"Vantrel");
    EXPECT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);
    EXPECT_TRUE(tree_mentions(phone, "Kept"));
    EXPECT_FALSE(tree_mentions(phone, "Undone")) << phone.device().tree_json();
    phone.device().press(Key::Soft2);
    EXPECT_FALSE(phone.device().tree().menus.empty()) << "the new run answers its keys";
    phone.device().press(Key::Back);
}

}

TEST(RollbackScreen, AFailedCommitRestartsTheProgramOnTheStoredDues)
{
    FaultVfs::install();
    PhoneTest::Phone phone;
    add_due(phone, u"Kept");
    ASSERT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);

    // Every write from now on fails as on a full disk: the save's commit.
    phone.device().on_gui([] { FaultVfs::fail_after(1, FaultVfs::Failure::DiskFull, true); });
    add_due(phone, u"Undone");
    phone.device().on_gui([] { FaultVfs::clear(); });
    check_restarted_on_the_store(phone);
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
        add_due(phone, u"Kept");
        ASSERT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);
        // Fill what is left of the file system, then try to save.
        {
            std::ofstream filler(folder / "filler.bin", std::ios::binary);
            std::string block(4096, 'x');
            while (filler.write(block.data(), std::streamsize(block.size())))
                ;
        }
        add_due(phone, u"Undone");
        std::filesystem::remove(folder / "filler.bin");
        if (phone.session().starts() == 1) {
            // The save failed before its commit (the editor says so itself);
            // nothing was undone, so nothing restarts.
            EXPECT_EQ(phone.device().on_gui([] { return stored_dues(); }), 1);
        } else {
            check_restarted_on_the_store(phone);
        }
    }
    umount2(folder.c_str(), MNT_DETACH);
}
