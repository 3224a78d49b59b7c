// New, Modify and Delete from the main screen, with and without a series,
// every answer of their questions and the selection afterwards.
#include "DialogScenario.h"

#include <algorithm>

namespace {

using Flows = DialogScenario;

// Picks the members by series identifier and sorts them by year, month and day, so tests can index
// them by position whatever order the store returned. The time of day is not compared.
std::vector<DueRecord> bySeries(std::vector<DueRecord> dues, DWORD seriesId)
{
    std::vector<DueRecord> members;
    for (DueRecord const& record : dues) {
        if (record.seriesId == seriesId)
            members.push_back(record);
    }
    std::sort(members.begin(), members.end(), [](DueRecord const& a, DueRecord const& b) {
        return std::tie(a.dueDate.wYear, a.dueDate.wMonth, a.dueDate.wDay)
            < std::tie(b.dueDate.wYear, b.dueDate.wMonth, b.dueDate.wDay);
    });
    return members;
}

// Returns the first due with this title, or null if there is none. The pointer goes into the
// caller's vector, so the vector must be kept in a variable for as long as the result is used; a
// temporary from storedDues() would leave it dangling.
DueRecord const* byTitle(std::vector<DueRecord> const& dues, char16_t const* title)
{
    for (DueRecord const& record : dues) {
        if (std::u16string(record.title) == title)
            return &record;
    }
    return nullptr;
}

// A series of three monthly members, May to July, each with its own notes,
// and a single due.
std::vector<DueRecord> seriesAndSingle()
{
    std::vector<DueRecord> dues;
    for (WORD month = 5; month <= 7; ++month) {
        // May's list therefore shows Loan on the 5th as row 0 and Single on the 20th as row 1.
        // June is the paid member, and 7 is the series identifier the tests look for.
        DueRecord member = due(u"Loan", at(2005, month, 5), 100.0, month == 6, 1, 7);
        // Turns the month into its digit, so month 6 gets the notes "6". This works for
        // single-digit months, and the differing texts reveal whether an edit overwrote another
        // member's notes.
        member.notes[0] = u'0' + month;
        member.notes[1] = 0;
        dues.push_back(member);
    }
    dues.push_back(due(u"Single", at(2005, 5, 20), 10.0, 0, 1));
    return dues;
}

TEST_F(Flows, NewThenCancelStoresNothing)
{
    seed({ due(u"a", at(2005, 5, 2)), due(u"b", at(2005, 5, 3)) });
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"never");
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 2u);
    EXPECT_EQ(selectedRow(), 0);
    // Cancel must also clear the record being edited, or the typed title would still be in
    // currentDue.
    EXPECT_EQ(device().on_gui([] { return currentDue.oid == 0 && currentDue.title[0] == 0; }), true);
}

TEST_F(Flows, ModifyASingleDueAsksNothingAndReselectsIt)
{
    seed({ due(u"a", at(2005, 5, 2)), due(u"b", at(2005, 5, 9), 5.0) });
    start();
    selectRow(1);
    choose(Key::Soft2, IDM_MODIFY);
    // The editor is up straight after Modify, with no question to answer first, because this due
    // belongs to no series.
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    replaceText(IDC_TITLE, u"b2");
    press(Key::Soft1);
    auto dues = storedDues();
    EXPECT_NE(byTitle(dues, u"b2"), nullptr);
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"a", u"b2" }));
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(Flows, ModifyMovingTheDateToAnotherMonthSelectsTheFirstRow)
{
    seed({ due(u"a", at(2005, 5, 2)), due(u"b", at(2005, 5, 9)), due(u"c", at(2005, 5, 19)) });
    start();
    selectRow(2);
    choose(Key::Soft2, IDM_MODIFY);
    focus(IDC_DUE_DATE);
    // Typing starts in the month part of the date, so 06 turns 19 May into 19 June and the day
    // stays as it was.
    pressDigits("06");
    press(Key::Soft1);
    auto dues = storedDues();
    DueRecord const* moved = byTitle(dues, u"c");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->dueDate.wMonth, 6);
    EXPECT_EQ(moved->dueDate.wDay, 19);
    // The moved due leaves May's list, so there is no row to reselect and the selection falls back
    // to row 0.
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"a", u"b" }));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(Flows, ModifyTheWholeSeries)
{
    seed(seriesAndSingle());
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    ASSERT_TRUE(questionShown());
    // The left soft key answers the question with the whole series; the right one would choose
    // this record alone.
    press(Key::Soft1);
    replaceText(IDC_TITLE, u"Car loan");
    replaceText(IDC_AMOUNT, u"99");
    replaceText(IDC_NOTES, u"first only");
    press(Key::Soft1);
    auto members = bySeries(storedDues(), 7);
    ASSERT_EQ(members.size(), 3u);
    // Title and amount reach all three members, while each keeps its own month and paid state:
    // index 0 is May, and index 1 is June, still the paid one.
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(members[i].title), u"Car loan");
        EXPECT_DOUBLE_EQ(members[i].amount, 99.0);
        EXPECT_EQ(members[i].dueDate.wMonth, 5 + i);
        EXPECT_EQ(members[i].paid, i == 1 ? 1 : 0);
    }
    // Notes are the exception to the shared fields: the edited May member takes the new text, and
    // June and July keep "6" and "7".
    EXPECT_EQ(std::u16string(members[0].notes), u"first only");
    EXPECT_EQ(std::u16string(members[1].notes), u"6");
    EXPECT_EQ(std::u16string(members[2].notes), u"7");
    auto dues = storedDues();
    ASSERT_NE(byTitle(dues, u"Single"), nullptr);
    EXPECT_DOUBLE_EQ(byTitle(dues, u"Single")->amount, 10.0);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(Flows, ModifyThisRecordOnlyKeepsItInTheSeries)
{
    seed(seriesAndSingle());
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    ASSERT_TRUE(questionShown());
    // The right soft key limits the change to the May member. It still opens the editor, so it is
    // an answer and not a cancel.
    press(Key::Soft2);
    replaceText(IDC_NOTES, u"changed");
    press(Key::Soft1);
    auto members = bySeries(storedDues(), 7);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(std::u16string(members[0].notes), u"changed");
    EXPECT_EQ(std::u16string(members[1].notes), u"6");
    for (DueRecord const& member : members)
        EXPECT_EQ(std::u16string(member.title), u"Loan");

    // Still a member: deleting the whole series removes it too.
    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    EXPECT_TRUE(bySeries(storedDues(), 7).empty());
}

TEST_F(Flows, ModifyThenCancelInTheEditorStoresNothing)
{
    seed(seriesAndSingle());
    start();
    auto before = storedDues();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    // This answers the question with the whole series; the cancel under test is the later one in
    // the editor.
    press(Key::Soft1);
    replaceText(IDC_TITLE, u"nothing");
    press(Key::Soft2);
    auto after = storedDues();
    ASSERT_EQ(after.size(), before.size());
    // Compares by position, which relies on the store returning the dues in the same order both
    // times.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(std::u16string(after[i].title), std::u16string(before[i].title));
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(Flows, DeleteASingleDue)
{
    std::vector<CEOID> oids = seed({ due(u"a", at(2005, 5, 2)), due(u"b", at(2005, 5, 9), 5.0, 0, 1) });
    start();
    selectRow(1);
    choose(Key::Soft2, IDM_DELETE);
    ASSERT_TRUE(questionShown());
    // Refusing keeps both dues but moves the selection to row 0, which is why row 1 is selected
    // again before the second attempt.
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 2u);
    EXPECT_EQ(selectedRow(), 0);

    selectRow(1);
    choose(Key::Soft2, IDM_DELETE);
    press(Key::Soft1);
    EXPECT_EQ(storedDues().size(), 1u);
    EXPECT_FALSE(hasReminder(oids[1]));
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"a" }));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(Flows, DeleteASeriesMember)
{
    seed(seriesAndSingle());
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    ASSERT_TRUE(dialogShown(IDC_LABEL_1));
    // A result of 0 from rfind with start position 0 means the label begins with this sentence;
    // text may follow it.
    EXPECT_EQ(narrow(text(IDC_LABEL_1)).rfind("This is a Recurring Due.", 0), 0u);
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 4u);

    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    choose(Key::Soft1, IDM_CURRENT_RECORD);
    EXPECT_EQ(bySeries(storedDues(), 7).size(), 2u);
    // With May gone, the earliest remaining member is June, so index 0 has month 6.
    EXPECT_EQ(bySeries(storedDues(), 7)[0].dueDate.wMonth, 6);
    EXPECT_EQ(selectedRow(), 0);

    // The June member is not listed in May; the single due is left.
    EXPECT_EQ(rowTitles(), (std::vector<std::u16string> { u"Single" }));
}

TEST_F(Flows, DeleteTheWholeSeriesAcrossMonths)
{
    auto oids = seed(seriesAndSingle());
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_DELETE);
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    auto left = storedDues();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::u16string(left[0].title), u"Single");
    // The identifiers follow the seeding order: 0 to 2 are the loans and 3 is Single, whose
    // reminder must survive.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(hasReminder(oids[i]));
    EXPECT_TRUE(hasReminder(oids[3]));
}

TEST_F(Flows, ModifyAndDeleteOnAnEmptyListDoNothing)
{
    // The one due lies in June, so the May list is empty while the store is not. An unchanged
    // window count after each command shows that no editor, question or detail view opened.
    seed({ due(u"June", at(2005, 6, 2)) });
    start();
    int windows = topLevelWindowCount();
    choose(Key::Soft2, IDM_MODIFY);
    EXPECT_EQ(topLevelWindowCount(), windows);
    choose(Key::Soft2, IDM_DELETE);
    EXPECT_EQ(topLevelWindowCount(), windows);
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    EXPECT_EQ(topLevelWindowCount(), windows);
    EXPECT_EQ(storedDues().size(), 1u);
}

}
