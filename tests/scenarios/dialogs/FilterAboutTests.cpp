// The month filter and the About box.
#include "DialogScenario.h"

namespace {

using MonthFilter = DialogScenario;

// Rows come back in date order, not seeding order: the paid due of the 2nd precedes the one of the
// 10th.
TEST_F(MonthFilter, OkShowsOnlyThatMonthOfThatYear)
{
    seed({ due(u"May", at(2005, 5, 3), 1.0), due(u"March", at(2005, 3, 10), 20.0),
        due(u"March paid", at(2005, 3, 2), 5.0, 1), due(u"March 2004", at(2004, 3, 10), 300.0) });
    start();
    choose(Key::Soft2, IDM_SHOW_BY_MONTH);
    ASSERT_TRUE(dialogShown(IDC_MONTH_PICKER));
    // The picker opens on the month being listed, May, so typing 03 changes the month and leaves
    // the year 2005.
    EXPECT_EQ(pickerValue(IDC_MONTH_PICKER).wMonth, 5);
    focus(IDC_MONTH_PICKER);
    pressDigits("03");
    screenshot("month-filter.png");
    press(Key::Soft1);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"March paid", u"March" }));
    // 20.00 unpaid plus 5.00 paid gives 25.00. If the filter ignored the year, the 300.00 of March
    // 2004 would be added.
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $25.00");
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $20.00");
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(device().on_gui([] { return listMonth.wMonth; }), 3);
}

TEST_F(MonthFilter, CancelKeepsTheMonthButRefillsAndSelectsTheFirstRow)
{
    seed({ due(u"a", at(2005, 5, 3)), due(u"b", at(2005, 5, 4)), due(u"June", at(2005, 6, 4)) });
    start();
    // Starting from row 1 makes the later check for row 0 show that Cancel moves the selection.
    selectRow(1);
    choose(Key::Soft2, IDM_SHOW_BY_MONTH);
    focus(IDC_MONTH_PICKER);
    pressDigits("06");
    press(Key::Soft2);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"a", u"b" }));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(device().on_gui([] { return listMonth.wMonth; }), 5);
}

using AboutBox = DialogScenario;

TEST_F(AboutBox, ClosesOnlyWithClose)
{
    start();
    choose(Key::Soft2, IDM_ABOUT_CMD);
    ASSERT_TRUE(dialogShown(-1) || topWindowClass() == "#32770");
    int windows = topLevelWindowCount();
    press(Key::Back);
    EXPECT_EQ(topLevelWindowCount(), windows);
    // WM_CLOSE is posted to the active window, the box itself, so this covers closing by message
    // as well as by the Back key.
    device().on_gui([] { PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(topLevelWindowCount(), windows);
    press(Key::Soft1);
    EXPECT_EQ(topWindowClass(), "KestrioClass");
}

}
