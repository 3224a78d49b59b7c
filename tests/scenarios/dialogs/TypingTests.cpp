// Typing as a user expects, on the headless device: PC characters reach the
// editor's fields as typed whatever their input mode, a held Back empties
// Amount and clears Notes, the series pages take two-digit months and the
// yearly page a day typed before its month, and the editor's AM/PM field
// shows where the locale's designators are empty.
#include "DialogScenario.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

class Typing : public DialogScenario {
protected:
    void holdBack(std::chrono::milliseconds how_long)
    {
        device().device().hold_key(VK_TBACK, how_long);
        device().wait_for_idle();
    }
    std::string shownValue(int id)
    {
        auto tree = device().tree();
        auto const* node = User::find_node(tree, [id](auto const& n) { return n.id == id && n.visible; });
        return node ? node->accessible.value : std::string("(no such control)");
    }
};

TEST_F(Typing, PcCharactersArriveAsTypedInEveryInputMode)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Gas 2");
    typeInto(IDC_ACCOUNT_NO, u"A-17 #3, \u00e9t\u00e9");
    EXPECT_EQ(text(IDC_TITLE), u"Gas 2");
    EXPECT_EQ(text(IDC_ACCOUNT_NO), u"A-17 #3, \u00e9t\u00e9");
    // Amount is in numbers mode: a held Back empties it, then typed digits
    // and the point arrive as they are.
    focus(IDC_AMOUNT);
    holdBack(1500ms);
    EXPECT_EQ(text(IDC_AMOUNT), u"");
    device().type(u"850.25");
    device().wait_for_idle();
    EXPECT_EQ(text(IDC_AMOUNT), u"850.25");
    press(Key::Soft1);
    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(std::u16string(dues[0].title), u"Gas 2");
    EXPECT_EQ(std::u16string(dues[0].accountNo), u"A-17 #3, \u00e9t\u00e9");
    EXPECT_DOUBLE_EQ(dues[0].amount, 850.25);
}

// The editor opens with no field focused; what the user types at once,
// letters and digits alike, goes into Title, the first field.
TEST_F(Typing, TypingAtOnceInANewDueGoesIntoTheTitle)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    device().type(u"2nd rent");
    device().wait_for_idle();
    EXPECT_EQ(text(IDC_TITLE), u"2nd rent");
    press(Key::Soft1);
    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(std::u16string(dues[0].title), u"2nd rent");
}

TEST_F(Typing, TheKeypadKeepsMultiTapAndADigitTypedOnAMenuChoosesItsEntry)
{
    start();
    // A typed "1" on the open New menu chooses its first entry.
    press(Key::Soft1);
    device().type(u"1");
    device().wait_for_idle();
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    focus(IDC_TITLE);
    press((Key)'2', 2); // the keypad: two presses of 2 are "b"
    EXPECT_EQ(text(IDC_TITLE), u"b");
}

TEST_F(Typing, AHeldBackRepeatsItsDeletionOrClearsNotes)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_PAY_TO, u"Water company");
    // A short hold is a press: one character.
    holdBack(300ms);
    EXPECT_EQ(text(IDC_PAY_TO), u"Water compan");
    // Held past the long-press time it keeps deleting.
    holdBack(1200ms);
    std::u16string left = text(IDC_PAY_TO);
    EXPECT_LT(left.size(), 10u);
    EXPECT_EQ(std::u16string(u"Water compan").substr(0, left.size()), left);

    typeInto(IDC_NOTES, u"Pay before the 5th, the office closes early on Fridays");
    holdBack(900ms);
    EXPECT_EQ(text(IDC_NOTES), u"") << "Notes clears at once on a held Back";
}

TEST_F(Typing, ATwoDigitEndingMonthMakesTheWholeSeries)
{
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    focus(IDC_SERIES_DAY);
    pressDigits("25");
    focus(IDC_END_MONTH);
    pressDigits("10");
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wMonth, 10);
    press(Key::Soft1); // Next: the editor
    typeInto(IDC_TITLE, u"Rent");
    press(Key::Soft1); // Save
    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 6u);
    std::vector<int> months;
    for (auto const& due : dues) {
        EXPECT_EQ(due.dueDate.wDay, 25);
        months.push_back(due.dueDate.wMonth);
    }
    std::sort(months.begin(), months.end());
    EXPECT_EQ(months, (std::vector<int> { 5, 6, 7, 8, 9, 10 }));
}

TEST_F(Typing, TheYearlyPageTakesTheDayBeforeTheMonthWhateverTheDate)
{
    struct Case {
        char const* today;
        char const* month;
        WORD expected_month;
        WORD expected_day;
    };
    static Case const cases[] = {
        { "2005-04-14T10:30:00", "05", 5, 31 },
        { "2005-02-10T10:30:00", "05", 5, 31 },
        { "2005-05-14T10:30:00", "05", 5, 31 },
        { "2005-06-30T10:30:00", "03", 3, 31 },
        { "2005-01-31T10:30:00", "04", 4, 30 },
        { "2005-03-01T10:30:00", "02", 2, 29 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.today);
        start(Device::default_screen_profile(), c.today);
        choose(Key::Soft1, IDM_NEW_YEARLY);
        focus(IDC_DAY_AND_MONTH);
        pressDigits("31");
        press(Key::Right);
        pressDigits(c.month);
        SYSTEMTIME shown = pickerValue(IDC_DAY_AND_MONTH);
        EXPECT_EQ(shown.wMonth, c.expected_month);
        EXPECT_EQ(shown.wDay, c.expected_day);
    }
}

TEST_F(Typing, TheEditorsAmPmFieldShowsInALocaleWithoutDesignators)
{
    startPhone(Device::default_screen_profile(), "de-DE", "2005-05-14T22:30:00");
    choose(Key::Soft1, IDM_NEW_DUE);
    focus(IDC_DUE_DATE);
    EXPECT_EQ(shownValue(IDC_DUE_DATE), "05/14/05 10:30 PM");
    press(Key::Left); // from the month round to the marker
    pressDigits("1");
    EXPECT_EQ(shownValue(IDC_DUE_DATE), "05/14/05 10:30 AM");
    EXPECT_EQ(pickerValue(IDC_DUE_DATE).wHour, 10);
}

}
