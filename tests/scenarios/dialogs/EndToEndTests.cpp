// One user's way through the program on an empty device: a single due with
// "Remind Me", a monthly series of twelve, one member paid, the detail view,
// the whole series' amount changed, a backup, the series deleted, and the
// restore; the store and the reminders are checked at each step.
#include "DialogScenario.h"

namespace {

using EndToEnd = DialogScenario;

int countTitled(std::vector<DueRecord> const& dues, char16_t const* title)
{
    int count = 0;
    for (DueRecord const& record : dues)
        count += std::u16string(record.title) == title;
    return count;
}

TEST_F(EndToEnd, AUsersDay)
{
    start();
    EXPECT_EQ(rowCount(), 0);

    // A single due with "Remind Me".
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Phone");
    toggle(IDC_REMIND);
    replaceText(IDC_AMOUNT, u"30");
    press(Key::Soft1);
    ASSERT_EQ(storedDues().size(), 1u);
    EXPECT_EQ(reminderArguments().size(), 1u);

    // A monthly series of twelve, on the 25th from May 2005 to April 2006.
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    focus(IDC_SERIES_DAY);
    pressDigits("25");
    focus(IDC_END_MONTH);
    press(Key::Right);
    pressDigits("2006");
    press(Key::Left);
    pressDigits("04");
    press(Key::Soft1);
    typeInto(IDC_TITLE, u"Rent");
    toggle(IDC_REMIND);
    replaceText(IDC_AMOUNT, u"500");
    press(Key::Soft1);
    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 13u);
    EXPECT_EQ(countTitled(dues, u"Rent"), 12);
    EXPECT_EQ(reminderArguments().size(), 13u);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Phone", u"Rent" }));

    // The May member paid.
    selectRow(1);
    choose(Key::Soft2, IDM_PAID);
    EXPECT_EQ(reminderArguments().size(), 12u);
    EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $30.00");
    screenshot("end-to-end-main.png");

    // Looked at in the detail view.
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    auto rows = detailRows(device());
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].second, "Rent");
    EXPECT_EQ(rows[1].second, "$500.00");
    EXPECT_EQ(rows[5].second, "Paid");
    press(Key::Soft2);
    EXPECT_EQ(selectedRow(), 1);

    // The whole series' amount changed.
    choose(Key::Soft2, IDM_MODIFY);
    ASSERT_TRUE(questionShown());
    press(Key::Soft1);
    replaceText(IDC_AMOUNT, u"550");
    press(Key::Soft1);
    dues = storedDues();
    for (DueRecord const& record : dues) {
        if (std::u16string(record.title) == u"Rent") {
            EXPECT_DOUBLE_EQ(record.amount, 550.0);
        }
    }
    EXPECT_EQ(reminderArguments().size(), 12u);
    EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $580.00");

    // Backed up.
    choose(Key::Soft1, IDM_BACKUP);
    press(Key::Soft1);
    ASSERT_TRUE(std::filesystem::exists(backupFile()));
    EXPECT_EQ(std::filesystem::file_size(backupFile()), 4u + 13 * 1152);

    // The series deleted.
    selectRow(1);
    choose(Key::Soft2, IDM_DELETE);
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    dues = storedDues();
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(reminderArguments().size(), 1u);

    // Restored: every due of the file added again, reminders for the unpaid
    // ones with "Remind Me".
    choose(Key::Soft1, IDM_RESTORE);
    press(Key::Soft1);
    dues = storedDues();
    EXPECT_EQ(dues.size(), 14u);
    EXPECT_EQ(countTitled(dues, u"Phone"), 2);
    EXPECT_EQ(countTitled(dues, u"Rent"), 12);
    EXPECT_EQ(reminderArguments().size(), 13u);
    EXPECT_EQ(selectionMark(), -1);
    EXPECT_EQ(rowCount(), 3);
}

}
