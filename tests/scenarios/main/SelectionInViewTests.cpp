// After Paid, UnPaid or Modify on a row further down than the screen shows,
// the refilled list shows the changed, selected row; a row that was in view
// does not move.
#include "DialogScenario.h"

#include <functional>

namespace {

// Packed the way device().pixel() returns a colour, one byte per channel: 167, 194 and 150 give
// 0xA7C296. The test compares for equality, so another shade of the selection bar fails it.
constexpr uint32_t selectedColour = 167u << 16 | 194u << 8 | 150u;

struct SelectionInView : DialogScenario {
    int topIndex()
    {
        return device().on_gui([] { return (int)SendMessageW(mainList(), LVM_GETTOPINDEX, 0, 0); });
    }
    int rowsPerPage()
    {
        // The list view counts only rows that fit whole, so topIndex() + rowsPerPage() is the
        // first row that is cut off or out of view.
        return device().on_gui([] { return (int)SendMessageW(mainList(), LVM_GETCOUNTPERPAGE, 0, 0); });
    }
    DueRecord stored(CEOID oid)
    {
        return device().on_gui([oid] { return loadDue(oid); });
    }
    // The row is whole inside the list on the screen and painted selected.
    void expectShownSelected(int row)
    {
        // A failed ASSERT leaves just this helper. The calling test runs on, so its later checks
        // may fail as a consequence.
        ASSERT_EQ(selectedRow(), row);
        EXPECT_GE(row, topIndex());
        EXPECT_LT(row, topIndex() + rowsPerPage());
        auto [rowRect, listRect] = device().on_gui([row] {
            RECT rect {};
            // LVM_GETITEMRECT reads the wanted part of the row from rect.left before it overwrites
            // the rectangle, so this has to be set before the message is sent.
            rect.left = LVIR_BOUNDS;
            SendMessageW(mainList(), LVM_GETITEMRECT, row, (LPARAM)&rect);
            // The row comes back in the list's client coordinates. Mapping its two corners to the
            // screen makes it comparable with GetWindowRect and usable for pixel().
            MapWindowPoints(mainList(), nullptr, (POINT*)&rect, 2);
            RECT list;
            GetWindowRect(mainList(), &list);
            return std::make_pair(rect, list);
        });
        EXPECT_GE(rowRect.top, listRect.top);
        EXPECT_LE(rowRect.bottom, listRect.bottom);
        EXPECT_EQ(device().pixel(rowRect.left + 1, rowRect.top + 1), selectedColour);
    }
};

TEST_F(SelectionInView, PaidUnPaidAndModifyKeepTheChangedRowInView)
{
    std::vector<DueRecord> dues;
    // The dates ascend, and the checks below take row i to be oids[i]: row 9 is the due of May 10.
    for (WORD day = 1; day <= 12; ++day)
        dues.push_back(due(u"Due", at(2005, 5, day), day, 0, 1));
    std::vector<CEOID> oids = seed(dues);
    start();
    ASSERT_LT(rowsPerPage(), 10) << "row 9 must lie below the first screen";

    selectRow(9);
    int top = topIndex();
    // With the list still at 0, the comparison after Paid would also pass for a refill that had
    // lost its scroll position.
    ASSERT_GT(top, 0);

    choose(Key::Soft2, IDM_PAID);
    expectShownSelected(9);
    EXPECT_EQ(topIndex(), top) << "the row stays where the user saw it";
    EXPECT_EQ(stored(oids[9]).paid, 1);
    EXPECT_FALSE(hasReminder(oids[9]));

    choose(Key::Soft2, IDM_UNPAID);
    expectShownSelected(9);
    EXPECT_EQ(stored(oids[9]).paid, 0);
    EXPECT_TRUE(hasReminder(oids[9]));

    choose(Key::Soft2, IDM_MODIFY);
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    replaceText(IDC_TITLE, u"Changed");
    press(Key::Soft1);
    // Only the title was changed, so the due is still expected in row 9. Here the row must be in
    // view, but the top row is not compared.
    expectShownSelected(9);
    EXPECT_EQ(rowTitles()[9], u"Changed");
    EXPECT_EQ(std::u16string(stored(oids[9]).title), u"Changed");
    EXPECT_TRUE(hasReminder(oids[9]));
}

TEST_F(SelectionInView, ARowAlreadyInViewDoesNotMove)
{
    std::vector<DueRecord> dues;
    for (WORD day = 1; day <= 12; ++day)
        dues.push_back(due(u"Due", at(2005, 5, day), day));
    std::vector<CEOID> oids = seed(dues);
    start();
    selectRow(1);
    ASSERT_EQ(topIndex(), 0);
    choose(Key::Soft2, IDM_PAID);
    expectShownSelected(1);
    EXPECT_EQ(topIndex(), 0);
    EXPECT_EQ(stored(oids[1]).paid, 1);
}

// After every flow the row drawn as selected also has the list's focus,
// so Down moves on from it rather than from the row selected before.
TEST_F(SelectionInView, TheArrowsMoveOnFromTheRowAFlowSelected)
{
    // Each flow is a lambda of its own type, so std::function lets them share one table.
    struct Case {
        char const* name;
        int startRow;
        std::function<void()> flow;
        int selectedAfter;
    };
    Case const cases[] = {
        { "New > Due > Cancel", 6,
            [&] {
                choose(Key::Soft1, IDM_NEW_DUE);
                press(Key::Soft2);
            },
            0 },
        { "New > Due > Save", 6,
            [&] {
                choose(Key::Soft1, IDM_NEW_DUE);
                typeInto(IDC_TITLE, u"Later");
                press(Key::Soft1);
            },
            0 },
        { "New > Monthly > Cancel", 6,
            [&] {
                choose(Key::Soft1, IDM_NEW_MONTHLY);
                press(Key::Soft2);
            },
            0 },
        { "Paid", 6, [&] { choose(Key::Soft2, IDM_PAID); }, 6 },
        { "Modify > Cancel", 6,
            [&] {
                choose(Key::Soft2, IDM_MODIFY);
                press(Key::Soft2);
            },
            6 },
        { "Delete > No", 6,
            [&] {
                choose(Key::Soft2, IDM_DELETE);
                press(Key::Soft2);
            },
            0 },
    };
    // One running program serves all the cases, so what a flow stores is still there for the flows
    // after it.
    std::vector<DueRecord> dues;
    for (WORD day = 1; day <= 20; ++day)
        dues.push_back(due(u"Due", at(2005, 5, day), day));
    seed(dues);
    start();
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        selectRow(row.startRow);
        row.flow();
        ASSERT_EQ(selectedRow(), row.selectedAfter);
        EXPECT_EQ(device().on_gui([] {
            // Starting from -1 makes the search include row 0. With no focused row the answer is
            // -1, which matches no case.
            return (int)SendMessageW(mainList(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
        }),
            row.selectedAfter);
        press(Key::Down);
        // After "New > Due > Cancel" this must be row 1. A focus left behind on row 6 would lead
        // to row 7 instead.
        EXPECT_EQ(selectedRow(), row.selectedAfter + 1);
    }
}

}
