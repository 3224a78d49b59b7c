// The window tree shows what the screen shows: the soft keys' labels and
// the title bar as drawn, and the input mode of the focused edit field.
#include "DialogScenario.h"

namespace {

using ScreenTree = DialogScenario;

TEST_F(ScreenTree, ShowsTheFocusedFieldsInputModeAndTheBars)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    focus(IDC_AMOUNT);
    auto tree = device().tree();
    auto const* amount = User::find_node(tree, [](auto const& n) { return n.focused; });
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->id, IDC_AMOUNT);
    EXPECT_EQ(amount->accessible.input_mode, "123");
    focus(IDC_PAY_TO);
    tree = device().tree();
    EXPECT_EQ(User::find_node(tree, [](auto const& n) { return n.focused; })->accessible.input_mode, "abc");
    // Only the focused field shows an indicator.
    EXPECT_EQ(
        User::find_node(tree, [](auto const& n) { return n.id == IDC_AMOUNT; })->accessible.input_mode, "");
    ASSERT_EQ(tree.soft_keys.size(), 2u);
    EXPECT_EQ(tree.soft_keys[0].label, "Save");
    ASSERT_TRUE(tree.title_bar);
    EXPECT_EQ(tree.title_bar->time, "10:30 AM");

    auto json = device().tree_json();
    EXPECT_NE(json.find("\"input_mode\":\"abc\""), std::string::npos) << json;
}

// The Notes field's full-screen page has no label beside its field: the
// field is named after the page, so a reader hears "Notes", not a bare field.
TEST_F(ScreenTree, TheNotesPageNamesItsField)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    focus(IDC_NOTES);
    press(Key::Action);
    auto tree = device().tree();
    auto const* field = User::find_node(tree, [](auto const& n) { return n.focused; });
    ASSERT_TRUE(field);
    EXPECT_EQ(field->accessible.role, "edit");
    EXPECT_EQ(field->accessible.label, "Notes");
}

// The yearly page's label reads "Repeats " on its resource; the picker's
// label is said without the blank.
TEST_F(ScreenTree, ALabelIsReadWithoutItsTrailingBlank)
{
    start();
    choose(Key::Soft1, IDM_NEW_YEARLY);
    auto tree = device().tree();
    auto const* picker = User::find_node(tree, [](auto const& n) { return n.id == IDC_DAY_AND_MONTH; });
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->accessible.label, "Repeats");
}

}
