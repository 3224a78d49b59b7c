// The main list's refill: the month filter at month and year boundaries,
// due-date order, the rows' data blocks, the totals' texts, and reselectDue.
#include "ScreenSupportFixture.h"

#include "MainList.h"

#include <vector>

namespace {

using DueList = ScreenSupportFixture;

// Each test adds dues to the fixture's store, has refill rebuild the list for listMonth, which the
// fixture sets to May 2005, and reads back rows, data blocks, labels or the selection. The list is
// filled from the store at that moment, so tests refill after adding or deleting. The data blocks
// hang on the rows and go with them; asking for a row that is not there gives null.
TEST_F(DueList, ShowsOnlyTheMonthAndYearOfListMonth)
{
    // The first two dues are one minute apart on either side of the month's end. The May dues of
    // 2004 and 2006 match in month only, so a filter that ignored the year would show three rows.
    addDue(due(u"last minute of May", at(2005, 5, 31, 23, 59)));
    addDue(due(u"first of June", at(2005, 6, 1, 0, 0)));
    addDue(due(u"May a year before", at(2004, 5, 15, 12, 0)));
    addDue(due(u"May a year after", at(2006, 5, 15, 12, 0)));
    addDue(due(u"end of April", at(2005, 4, 30, 23, 59)));
    refill();
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(rowTitle(0), u"last minute of May");
}

TEST_F(DueList, RowsFollowTheDueDateAndTime)
{
    // Added out of order, so the order of insertion cannot pass for sorting. The two dues on the
    // 11th can be told apart by the time only.
    addDue(due(u"20th", at(2005, 5, 20, 9, 0)));
    addDue(due(u"3rd", at(2005, 5, 3, 9, 0)));
    addDue(due(u"11th evening", at(2005, 5, 11, 18, 30)));
    addDue(due(u"11th morning", at(2005, 5, 11, 7, 15)));
    refill();
    std::vector<std::u16string> titles;
    for (int row = 0; row < rowCount(); ++row)
        titles.push_back(rowTitle(row));
    EXPECT_EQ(titles, (std::vector<std::u16string> { u"3rd", u"11th morning", u"11th evening", u"20th" }));
}

TEST_F(DueList, RowDataCarriesTheDueAndItsReadyTexts)
{
    CEOID oid = addDue(due(u"Phone", at(2005, 5, 9, 14, 5), 12.5, 1, 1, 7));
    refill();
    DueListItem* item = rowDataAt(m_list, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->oid, oid);
    EXPECT_EQ(std::u16string(item->title), u"Phone");
    EXPECT_EQ(item->remind, 1);
    EXPECT_EQ(item->paid, 1);
    EXPECT_EQ(item->seriesId, 7u);
    EXPECT_EQ(std::u16string(item->amountText), u"$12.50");
    // The time 14:05 is shown in the twelve-hour form of the en-US locale that the fixture sets.
    EXPECT_EQ(std::u16string(item->dueText), u"5/9/2005 2:05 PM");
}

TEST_F(DueList, TotalsSumAllAndUnpaidDues)
{
    // The number after the amount is the paid flag. Amounts may be negative: 40 and -15 total 25,
    // and the unpaid sum is also 25 while both are open, but 40 once the -15 is paid.
    struct Case {
        char const* name;
        std::vector<DueRecord> dues;
        char16_t const* total;
        char16_t const* unpaid;
    } cases[] = {
        { "paid and unpaid", { due(u"a", at(2005, 5, 2), 40.0, 1), due(u"b", at(2005, 5, 3), 10.0, 0) },
            u"Total  : $50.00", u"Unpaid: $10.00" },
        { "negative unpaid", { due(u"a", at(2005, 5, 2), 40.0, 0), due(u"b", at(2005, 5, 3), -15.0, 0) },
            u"Total  : $25.00", u"Unpaid: $25.00" },
        { "negative paid", { due(u"a", at(2005, 5, 2), 40.0, 0), due(u"b", at(2005, 5, 3), -15.0, 1) },
            u"Total  : $25.00", u"Unpaid: $40.00" },
        { "other months not counted",
            { due(u"a", at(2005, 5, 2), 5.0, 0), due(u"b", at(2005, 6, 3), 99.0, 0) }, u"Total  : $5.00",
            u"Unpaid: $5.00" },
        { "empty month", { due(u"b", at(2005, 7, 3), 99.0, 0) }, u"Total  : $0.00", u"Unpaid: $0.00" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CEOID> added;
        for (DueRecord const& record : c.dues)
            added.push_back(addDue(record));
        refill();
        EXPECT_EQ(narrow(windowText(m_total)), narrow(c.total));
        EXPECT_EQ(narrow(windowText(m_unpaid)), narrow(c.unpaid));
        // All cases share one store, so each removes its dues; otherwise they would count in the
        // next case's totals.
        for (CEOID oid : added)
            deleteDue(oid);
    }
}

TEST_F(DueList, EmptyStoreGivesNoRowsAndZeroTotals)
{
    refill();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(narrow(windowText(m_total)), "Total  : $0.00");
    EXPECT_EQ(narrow(windowText(m_unpaid)), "Unpaid: $0.00");
    EXPECT_EQ(rowDataAt(m_list, 0), nullptr);
}

TEST_F(DueList, FormerRowsAreGoneAfterARefill)
{
    CEOID first = addDue(due(u"a", at(2005, 5, 2)));
    addDue(due(u"b", at(2005, 5, 3)));
    refill();
    ASSERT_EQ(rowCount(), 2);
    deleteDue(first);
    refill();
    EXPECT_EQ(rowCount(), 1);
    // Row 1 existed before the second refill, so its former data must no longer be reachable. A
    // negative row gives null as well.
    EXPECT_EQ(rowDataAt(m_list, 1), nullptr);
    EXPECT_EQ(rowDataAt(m_list, -1), nullptr);
    EXPECT_EQ(selectionMark(), -1);
}

TEST_F(DueList, ReleaseRowDataEmptiesTheList)
{
    addDue(due(u"a", at(2005, 5, 2)));
    refill();
    releaseRowData(m_list);
    EXPECT_EQ(rowCount(), 0);
    // A null list is accepted and ignored.
    releaseRowData(nullptr);
}

TEST_F(DueList, ReselectDueFindsTheRowOrFallsBackToTheFirst)
{
    addDue(due(u"a", at(2005, 5, 2)));
    CEOID second = addDue(due(u"b", at(2005, 5, 3)));
    addDue(due(u"c", at(2005, 5, 4)));
    refill();

    // The first case leaves row 1 selected, so the fallback for oid 0 has to move the selection to
    // row 0 and not merely leave it where it was.
    struct Case {
        char const* name;
        CEOID oid;
        int row;
    } cases[] = { { "listed oid", second, 1 }, { "oid 0", 0, 0 }, { "unknown oid", 999999, 0 } };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        reselectDue(m_list, c.oid);
        EXPECT_EQ(selectionMark(), c.row);
        // Checks the other rows too: the former selection must be cleared, not just the new one
        // set.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(SendMessageW(m_list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED,
                row == c.row ? LVIS_SELECTED : 0u);
    }
}

// The fallback to the first row has no row to fall back to here, so the mark stays at -1.
TEST_F(DueList, ReselectDueOnAnEmptyListSelectsNothing)
{
    refill();
    reselectDue(m_list, 0);
    EXPECT_EQ(selectionMark(), -1);
}

}
