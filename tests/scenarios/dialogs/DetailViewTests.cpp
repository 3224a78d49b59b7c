// The detail view: its rows in order with their texts, Back, and the Delete
// and Modify paths with and without a series.
#include "DialogScenario.h"

namespace {

using DetailView = DialogScenario;

// A single, unpaid due with "Remind Me" set; the last two arguments of due() are paid and then
// remind. Each text differs, so two swapped rows of the detail view cannot pass unnoticed.
DueRecord phoneDue()
{
    DueRecord phone = due(u"Phone", at(2005, 5, 20, 18, 5), 12.5, 0, 1);
    lstrcpyW(phone.payTo, u"Telco");
    lstrcpyW(phone.accountNo, u"77-1");
    lstrcpyW(phone.notes, u"mobile");
    return phone;
}

TEST_F(DetailView, ShowsEveryFieldInOrder)
{
    seed({ due(u"First", at(2005, 5, 1)), phoneDue() });
    start();
    // Rows follow the due date, so the due of 20 May stands below the one of 1 May.
    selectRow(1);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    auto rows = detailRows(device());
    // The stored values appear formatted: 12.5 as "$12.50", 18:05 as "6:05 PM", remind 1 as "Yes"
    // and paid 0 as "Unpaid". Other tests pick rows by index from this order, 3 for the reminder
    // and 5 for the status.
    std::vector<std::pair<std::string, std::string>> expected {
        { "Title", "Phone" },
        { "Amount", "$12.50" },
        { "PayTo", "Telco" },
        { "Reminder", "Yes" },
        { "DueDate", "5/20/2005 6:05 PM" },
        { "Status", "Unpaid" },
        { "Acct. No", "77-1" },
        { "Notes", "mobile" },
    };
    EXPECT_EQ(rows, expected);
    screenshot("detail-view.png");

    // Back changes nothing; the list is refilled and the same due selected.
    press(Key::Soft2);
    EXPECT_FALSE(dialogShown(IDC_DETAIL_LIST));
    EXPECT_EQ(storedDues().size(), 2u);
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(DetailView, PaidAndNoReminderTexts)
{
    seed({ due(u"Rent", at(2005, 5, 1), 500.0, 1, 0) });
    start();
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    auto rows = detailRows(device());
    // Stops the test before rows 3 and 5 are read from a list that is too short.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[3].second, "No");
    EXPECT_EQ(rows[5].second, "Paid");
    press(Key::Soft2);
}

// The value column ends at the list's right edge on every screen, so a
// title too long for the screen still shows its end ellipsis.
TEST_F(DetailView, ValueColumnEndsAtTheRightEdge)
{
    seed({ due(u"Quarterly water and sewage charges for the house", at(2005, 5, 9)) });
    // The due is seeded once and stays in the store while the program is started anew for each
    // screen.
    for (char const* name : { "176x220", "240x320" }) {
        SCOPED_TRACE(name);
        start(*Device::screen_profile(name));
        choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
        ASSERT_TRUE(dialogShown(IDC_DETAIL_LIST));
        auto [right, clientRight] = device().on_gui([] {
            HWND list = GetDlgItem(activeDialog(), IDC_DETAIL_LIST);
            RECT cell {};
            // LVM_GETSUBITEMRECT takes its input through the rectangle it fills: top holds the
            // column, here 2 for the value, and left the kind of rectangle wanted. Both must be
            // set before the message is sent.
            cell.top = 2;
            cell.left = LVIR_BOUNDS;
            SendMessageW(list, LVM_GETSUBITEMRECT, 0, (LPARAM)&cell);
            RECT client {};
            // A client rectangle starts at 0, so its right edge is the width the columns can use.
            GetClientRect(list, &client);
            return std::pair { cell.right, client.right };
        });
        EXPECT_EQ(right, clientRight);
        press(Key::Soft2);
    }
}

TEST_F(DetailView, DeleteASingleDue)
{
    auto oids = seed({ due(u"First", at(2005, 5, 1)), phoneDue() });
    start();
    selectRow(1);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_DELETE);
    ASSERT_TRUE(questionShown());
    // Soft2 declines the question, and the due stays. The flow ends in the main list, which is why
    // the detail view is opened again below.
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 2u);

    selectRow(1);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_DELETE);
    press(Key::Soft1);
    EXPECT_EQ(storedDues().size(), 1u);
    EXPECT_FALSE(hasReminder(oids[1]));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(DetailView, DeleteASeriesMemberOrTheWholeSeries)
{
    seed({ due(u"Loan", at(2005, 5, 5), 1.0, 0, 0, 3), due(u"Loan", at(2005, 6, 5), 1.0, 0, 0, 3),
        due(u"Loan", at(2005, 7, 5), 1.0, 0, 0, 3), due(u"Other", at(2005, 5, 9)) });
    start();
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_DELETE);
    // A series member brings up a dialog with a choice of what to delete, in place of the
    // yes-or-no question a single due gets.
    ASSERT_TRUE(dialogShown(IDC_LABEL_1));
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 4u);

    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_DELETE);
    choose(Key::Soft1, IDM_CURRENT_RECORD);
    EXPECT_EQ(storedDues().size(), 3u);

    // The May member was just deleted, so a new one joins series 3 to give the list a row to open.
    // The store then holds May, June, July and "Other".
    seed({ due(u"Loan", at(2005, 5, 5), 1.0, 0, 0, 3) });
    start();
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_DELETE);
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    auto left = storedDues();
    // June and July go as well, though the deletion was started from the May member: 4 - 3 = 1.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::u16string(left[0].title), u"Other");
}

TEST_F(DetailView, ModifyTheWholeSeriesOrThisRecord)
{
    seed({ due(u"Loan", at(2005, 5, 5), 1.0, 0, 0, 3), due(u"Loan", at(2005, 6, 5), 1.0, 0, 0, 3) });
    start();
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_MODIFY);
    ASSERT_TRUE(questionShown());
    // Soft1 answers for the whole series, Soft2 for this record alone; the next Soft1 is the
    // editor's Save.
    press(Key::Soft1);
    replaceText(IDC_TITLE, u"Mortgage");
    press(Key::Soft1);
    for (DueRecord const& member : storedDues()) {
        EXPECT_EQ(std::u16string(member.title), u"Mortgage");
        EXPECT_EQ(member.seriesId, 3u);
    }

    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_MODIFY);
    press(Key::Soft2);
    replaceText(IDC_NOTES, u"only May");
    press(Key::Soft1);
    int changed = 0;
    for (DueRecord const& member : storedDues()) {
        // Editing one record must not detach it from its series, so both members still carry 3.
        EXPECT_EQ(member.seriesId, 3u);
        // The comparison adds 1 for a match and 0 otherwise; a total of 2 would mean the notes had
        // spread to June.
        changed += std::u16string(member.notes) == u"only May";
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(DetailView, ModifyThenCancelStoresNothing)
{
    seed({ phoneDue() });
    start();
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_MODIFY);
    replaceText(IDC_TITLE, u"never");
    press(Key::Soft2);
    // at(0) throws if the store is empty, so a lost due fails the test instead of reading past the
    // end.
    EXPECT_EQ(std::u16string(storedDues().at(0).title), u"Phone");
}

}
