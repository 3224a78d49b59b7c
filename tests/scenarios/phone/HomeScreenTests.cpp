// The home screen and the program's starts: Home shows it over the program,
// "Vantrel" brings the running copy back as a second start of the program
// would, and after Exit "Vantrel" starts the program afresh.
#include "PhoneSessionFixture.h"

#include <HomeScreen.h>
#include <SoftKeyLabels.h>

#include <ProgramState.h>

using namespace PhoneTest;
using Device::Key;

namespace {

bool home_in_front(Phone& phone)
{
    return phone.device().on_gui([] { return Device::home_screen_in_front(); });
}

int live_windows(Phone& phone)
{
    return phone.device().on_gui([] {
        int count = 0;
        for (HWND w = FindWindowW(u"KestrioClass", nullptr); w; w = nullptr)
            ++count;
        return count;
    });
}

TEST(HomeScreen, HomeShowsItAndVantrelBringsTheRunningProgramBack)
{
    Phone phone;
    phone.device().press(Key::Down); // the list takes the focus
    auto focused_id = [&phone] {
        // The tree is a snapshot, so each call takes a new one, and the id is read from the node
        // while that snapshot still lives. Without a focused node the result is -1.
        auto tree = phone.device().tree();
        auto const* node = User::find_node(tree, [](auto const& n) { return n.focused; });
        return node ? node->id : -1;
    };
    ASSERT_EQ(focused_id(), 1007);
    phone.session().show_home();
    phone.device().wait_for_idle();
    EXPECT_TRUE(home_in_front(phone));
    EXPECT_EQ(phone.caption(), u"Home");
    // Being covered by the home screen and being closed are different things: the main screen must
    // still exist here, while after Exit it must not.
    EXPECT_TRUE(phone.main_screen_exists()) << "the program keeps running behind it";

    phone.device().press(Key::Soft1); // Vantrel
    phone.device().wait_for_idle();
    EXPECT_FALSE(home_in_front(phone));
    EXPECT_EQ(phone.caption(), u"Vantrel");
    // The start made with the Phone is the first one counted, so bringing the copy back leaves the
    // count at 1. A real restart, as after Exit, makes it 2.
    EXPECT_EQ(phone.session().starts(), 1) << "the running copy was brought back, not started again";
    EXPECT_EQ(live_windows(phone), 1);
    EXPECT_EQ(focused_id(), 1007) << "the list has the focus again, before any key";

    // And the program answers its keys again: its menu opens.
    phone.device().press(Key::Soft2);
    EXPECT_FALSE(phone.device().tree().menus.empty());
}

TEST(HomeScreen, TheHomeKeyGoesToThePhoneNotTheProgram)
{
    Phone phone;
    // This goes through the key itself, where the test above calls show_home() on the session
    // directly.
    phone.device().press(Key::Home);
    phone.device().wait_for_idle();
    EXPECT_TRUE(home_in_front(phone));
    EXPECT_EQ(phone.caption(), u"Home");
    EXPECT_TRUE(phone.session().program_running());
    phone.device().press(Key::Home);
    phone.device().wait_for_idle();
    EXPECT_TRUE(home_in_front(phone)) << "Home on the home screen keeps it";
    phone.device().press(Key::Action);
    phone.device().wait_for_idle();
    EXPECT_EQ(phone.caption(), u"Vantrel") << "Action starts Vantrel too";
}

TEST(HomeScreen, TheSoftKeyLabelsFollowTheWindowInFront)
{
    Phone phone;
    using Labels = std::pair<std::u16string, std::u16string>;
    // Both labels are read in one call on the GUI thread and paired, so a single comparison covers
    // left and right.
    auto labels = [&] {
        auto now = phone.device().on_gui([] { return Device::current_soft_key_labels(); });
        return Labels(now.left, now.right);
    };
    EXPECT_EQ(labels(), Labels(u"New", u"Options"));
    phone.device().press(Key::Soft2);
    EXPECT_EQ(labels(), Labels(u"Select", u"Cancel")) << "a menu is open";
    // Leaves the menu before the home screen comes up, so the last check does not start from an
    // open menu.
    phone.device().press(Key::Back);
    phone.session().show_home();
    EXPECT_EQ(labels(), Labels(u"Vantrel", u""));
}

TEST(HomeScreen, ListsTheNextRemindersSoonestFirst)
{
    Phone phone;
    // Registered out of order, so the sorting shows: Water is due on May 20, Rent on May 16. The
    // phone's clock stands at May 14, so the period of "Over" has already ended and it must not be
    // listed. Three lines are asked for and two come back.
    phone.notify(wall(2005, 5, 20, 9, 0), wall(2005, 5, 20, 23, 59), u"Water");
    phone.notify(wall(2005, 5, 16, 9, 0), wall(2005, 5, 16, 23, 59), u"Rent");
    phone.notify(wall(2005, 5, 1, 9, 0), wall(2005, 5, 1, 23, 59), u"Over");
    auto lines = phone.device().on_gui([] { return Device::upcoming_reminder_lines(3); });
    EXPECT_EQ(lines, (std::vector<std::u16string> { u"Rent", u"Water" }));
    phone.session().show_home();
    phone.shot("phone-home");

    // The window tree reads what the screen shows, in its order, for the
    // page's text mirror.
    auto tree = phone.device().tree();
    auto const* home = User::find_node(tree, [](auto const& node) { return node.accessible.role == "home"; });
    ASSERT_NE(home, nullptr) << phone.device().tree_json();
    std::vector<std::string> texts;
    for (auto const& child : home->children)
        texts.push_back(child.text);
    // Time, date and heading come first, then one child for each reminder: 3 + 2 = 5. The check is
    // fatal because the lines below index into the vector.
    ASSERT_EQ(texts.size(), 5u) << phone.device().tree_json();
    EXPECT_EQ(texts[0], "10:30 AM");
    EXPECT_EQ(texts[1], "Saturday, May 14, 2005");
    EXPECT_EQ(texts[2], "Reminders");
    // The parentheses matter: they build a vector of strings from the range, whereas braces would
    // deduce a vector holding the two iterators.
    EXPECT_EQ(std::vector(texts.begin() + 3, texts.end()), (std::vector<std::string> { "Rent", "Water" }));
}

TEST(HomeScreen, WithoutRemindersTheTreeSaysSo)
{
    Phone phone;
    phone.session().show_home();
    phone.device().wait_for_idle();
    auto tree = phone.device().tree();
    auto const* home = User::find_node(tree, [](auto const& node) { return node.accessible.role == "home"; });
    ASSERT_NE(home, nullptr);
    // back() on an empty vector is undefined, so the test has to stop here if the home node has no
    // children.
    ASSERT_FALSE(home->children.empty());
    EXPECT_EQ(home->children.back().text, "No reminders");
}

TEST(HomeScreen, AfterExitVantrelStartsTheProgramAfresh)
{
    Phone phone;
    // Exit is the last entry of the Options menu.
    phone.device().press(Key::Soft2);
    // One step up from the freshly opened menu lands on its last entry, so the number of entries
    // above Exit does not matter here.
    phone.device().press(Key::Up);
    phone.device().press(Key::Action);
    phone.device().wait_for_idle();
    ASSERT_FALSE(phone.session().program_running()) << phone.device().tree_json();
    EXPECT_EQ(phone.session().last_exit_code(), 0);
    EXPECT_TRUE(home_in_front(phone)) << "the home screen shows after Exit";
    EXPECT_FALSE(phone.main_screen_exists());
    // Counted while no copy of the program runs. It is the base for the check after the restart,
    // which allows the new run two objects more.
    int gdi_after_exit = phone.device().live_gdi_objects();

    // What a run leaves in the process-wide values is gone at a new start.
    phone.device().on_gui([] { currentDue.amount = 12.5; });
    phone.device().press(Key::Soft1);
    phone.device().wait_for_idle();
    EXPECT_TRUE(phone.session().program_running());
    EXPECT_EQ(phone.session().starts(), 2);
    EXPECT_TRUE(phone.main_screen_exists());
    EXPECT_EQ(phone.caption(), u"Vantrel");
    // The 12.5 was written after the old run had ended, so a 0.0 here shows that the new start
    // itself resets the value.
    EXPECT_EQ(phone.device().on_gui([] { return currentDue.amount; }), 0.0);
    EXPECT_LE(phone.device().live_gdi_objects(), gdi_after_exit + 2) << "the old run's fonts were let go";

    phone.device().press(Key::Soft2);
    EXPECT_FALSE(phone.device().tree().menus.empty()) << "the new run answers its keys";
}

}
