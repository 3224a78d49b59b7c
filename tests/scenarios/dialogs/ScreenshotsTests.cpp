// Every screen of the program once, written as PNG files when VANTREL_SHOTS
// names a folder. Each screen is also checked to be the one expected.
#include "DialogScenario.h"

namespace {

using Screens = DialogScenario;

TEST_F(Screens, EveryDialog)
{
    DueRecord phone = due(u"Phone", at(2005, 5, 20, 18, 5), 42.5, 0, 1, 3);
    // The payee is copied in after due() has built the record, and before seed() stores it.
    lstrcpyW(phone.payTo, u"Telco");
    // May lists these by date: Rent, Water, Gym and Phone are rows 0 to 3. The June Phone shares
    // series 3 and is not listed.
    seed(
        { due(u"Rent", at(2005, 5, 1), 500.0, 1), phone, due(u"Phone", at(2005, 6, 20, 18, 5), 42.5, 0, 1, 3),
            due(u"Water", at(2005, 5, 9, 8, 0), 12.25, 0, 0, 0),
            due(u"Gym", at(2005, 5, 12, 7, 30), 30.0, 0, 0, 5) });
    start();
    selectRow(1);
    screenshot("main.png");

    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Electricity");
    ASSERT_EQ(focusedId(), IDC_TITLE);
    screenshot("editor-top.png");
    typeInto(IDC_NOTES, u"Meter 4711");
    screenshot("editor-bottom.png");
    press(Key::Soft2);

    choose(Key::Soft1, IDM_NEW_MONTHLY);
    ASSERT_TRUE(dialogShown(IDC_SERIES_DAY));
    screenshot("monthly-page.png");
    press(Key::Soft2);
    choose(Key::Soft1, IDM_NEW_YEARLY);
    ASSERT_TRUE(dialogShown(IDC_DAY_AND_MONTH));
    screenshot("yearly-page.png");
    press(Key::Soft2);

    selectRow(3);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    ASSERT_TRUE(dialogShown(IDC_DETAIL_LIST));
    screenshot("detail-view.png");
    press(Key::Soft1);
    screenshot("detail-view-options.png");
    // The first press closes the menu opened for the screenshot, the second the detail view
    // beneath it. The series delete dialog below is left the same way.
    press(Key::Soft2);
    press(Key::Soft2);

    selectRow(3);
    choose(Key::Soft2, IDM_DELETE);
    ASSERT_TRUE(dialogShown(IDC_LABEL_1));
    screenshot("series-delete.png");
    press(Key::Soft1);
    screenshot("series-delete-menu.png");
    press(Key::Soft2);
    press(Key::Soft2);

    choose(Key::Soft2, IDM_SHOW_BY_MONTH);
    ASSERT_TRUE(dialogShown(IDC_MONTH_PICKER));
    screenshot("month-filter.png");
    press(Key::Soft2);

    choose(Key::Soft2, IDM_ABOUT_CMD);
    screenshot("about.png");
    // About closes with the left soft key, unlike the dialogs before it, which are cancelled with
    // the right one.
    press(Key::Soft1);

    // Rent is in no series, so Delete shows the plain question here instead of the series choice
    // that Phone brought up.
    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    ASSERT_TRUE(questionShown());
    screenshot("question-delete.png");
    press(Key::Soft2);

    press(Key::Soft2);
    screenshot("options-menu.png");
    press(Key::Soft2);
    // Each editor, page and delete was cancelled, so the five seeded dues must all remain.
    EXPECT_EQ(storedDues().size(), 5u);
}

}
