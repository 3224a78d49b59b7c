// The due editor driven by keys: what it shows on a reset or a stored due,
// what Save stores, the cut texts, Cancel and WM_CLOSE, the Back key, and
// the date that a series page fixes for exactly one opening.
#include "DialogScenario.h"

#include <chrono>

namespace {

using Editor = DialogScenario;

// The test ends with Cancel on a store that was never seeded, so it also shows that opening the
// editor on a new due writes nothing by itself.
TEST_F(Editor, OpensOnAResetDue)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    EXPECT_EQ(text(IDC_TITLE), u"");
    // Empty, so typing gives exactly what is typed.
    EXPECT_EQ(text(IDC_AMOUNT), u"");
    EXPECT_EQ(text(IDC_PAY_TO), u"");
    EXPECT_EQ(text(IDC_ACCOUNT_NO), u"");
    EXPECT_EQ(text(IDC_NOTES), u"");
    EXPECT_FALSE(checked(IDC_REMIND));
    EXPECT_FALSE(checked(IDC_PAID));
    EXPECT_TRUE(enabled(IDC_DUE_DATE));
    // The reset date is the clock's UTC time (the test device runs on UTC).
    SYSTEMTIME shown = pickerValue(IDC_DUE_DATE);
    // These parts spell 2005-05-14T10:30:00, the time AmountsAreReadInTheUsersFormat hands to
    // start() explicitly. A start() without arguments has to set the clock to the same time, or
    // these checks fail.
    EXPECT_EQ(shown.wYear, 2005);
    EXPECT_EQ(shown.wMonth, 5);
    EXPECT_EQ(shown.wDay, 14);
    EXPECT_EQ(shown.wHour, 10);
    EXPECT_EQ(shown.wMinute, 30);
    press(Key::Soft2);
    EXPECT_TRUE(storedDues().empty());
}

TEST_F(Editor, OpensOnAStoredDue)
{
    // The two flags after the amount are paid and then remind. A sixth argument, used by the
    // series tests, is the series id.
    DueRecord water = due(u"Water", at(2005, 5, 9, 20, 45), 30.0, 1, 1);
    lstrcpyW(water.payTo, u"City");
    lstrcpyW(water.accountNo, u"W-1");
    lstrcpyW(water.notes, u"quarterly");
    seed({ water });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    EXPECT_EQ(text(IDC_TITLE), u"Water");
    EXPECT_EQ(text(IDC_AMOUNT), u"30.00");
    EXPECT_EQ(text(IDC_PAY_TO), u"City");
    EXPECT_EQ(text(IDC_ACCOUNT_NO), u"W-1");
    EXPECT_EQ(text(IDC_NOTES), u"quarterly");
    // The check marks are posted and appear once the dialog's loop ran.
    EXPECT_TRUE(checked(IDC_REMIND));
    EXPECT_TRUE(checked(IDC_PAID));
    SYSTEMTIME shown = pickerValue(IDC_DUE_DATE);
    EXPECT_EQ(shown.wDay, 9);
    EXPECT_EQ(shown.wHour, 20);
    EXPECT_EQ(shown.wMinute, 45);
    // Amount takes digits; Notes has its up-down expander, captioned "Notes".
    EXPECT_EQ(device().on_gui(
                  [] { return (int)SendDlgItemMessageW(activeDialog(), IDC_AMOUNT, EM_GETINPUTMODE, 0, 0); }),
        EIM_NUMBERS);
    // The expander is searched for by window class among the dialog's direct children. The first
    // up-down control found decides the result: its buddy must be the Notes field itself and its
    // caption must match. Window class names ignore case, hence lstrcmpiW for the class but the
    // exact lstrcmpW for the caption.
    EXPECT_EQ(device().on_gui([] {
        for (HWND child = GetWindow(activeDialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[64] = {};
            GetClassNameW(child, name, 64);
            WCHAR caption[64] = {};
            GetWindowTextW(child, caption, 64);
            if (lstrcmpiW(name, u"msctls_updown32") == 0)
                return (HWND)SendMessageW(child, UDM_GETBUDDY, 0, 0) == GetDlgItem(activeDialog(), IDC_NOTES)
                    && lstrcmpW(caption, u"Notes") == 0;
        }
        // Reached only when no child is an up-down control, so a missing expander fails the test.
        return false;
    }),
        true);
    press(Key::Soft2);
}

TEST_F(Editor, SaveStoresEveryFieldWithItsReminder)
{
    // With another due already stored, the test also shows that Save adds a record and does not
    // replace the existing one.
    seed({ due(u"Earlier", at(2005, 5, 2), 1.0) });
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"Gym");
    toggle(IDC_REMIND);
    // Four decimals are typed on purpose: the stored value must be 12.3456, not the 12.35 that the
    // editor would show for it on the next opening.
    replaceText(IDC_AMOUNT, u"12.3456");
    typeInto(IDC_PAY_TO, u"Club");
    typeInto(IDC_ACCOUNT_NO, u"A-7");
    typeInto(IDC_NOTES, u"monthly fee");
    press(Key::Soft1);

    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 2u);
    // No order of the stored dues is assumed. If neither title is "Gym", this picks the second
    // record and the title check below fails. The size assertion before it keeps both indexes
    // valid.
    DueRecord const& gym = dues[0].title == std::u16string(u"Gym") ? dues[0] : dues[1];
    EXPECT_EQ(std::u16string(gym.title), u"Gym");
    EXPECT_DOUBLE_EQ(gym.amount, 12.3456);
    EXPECT_EQ(gym.remind, 1);
    EXPECT_EQ(gym.paid, 0);
    EXPECT_EQ(std::u16string(gym.payTo), u"Club");
    EXPECT_EQ(std::u16string(gym.accountNo), u"A-7");
    EXPECT_EQ(std::u16string(gym.notes), u"monthly fee");
    EXPECT_EQ(gym.seriesId, 0u);
    // The test never touches the date picker, so the day saved is the one from the clock, 14 May.
    EXPECT_EQ(gym.dueDate.wDay, 14);
    EXPECT_TRUE(hasReminder(gym.oid));
    // The list is refilled and its first row selected; currentDue is reset.
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(device().on_gui([] { return currentDue.oid == 0 && currentDue.title[0] == 0; }), true);
}

TEST_F(Editor, AmountShowsTwoDecimalsAndAnEmptiedAmountKeepsTheOldValue)
{
    seed({ due(u"Gym", at(2005, 5, 2), 12.3456) });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    EXPECT_EQ(text(IDC_AMOUNT), u"12.35");
    clearField(IDC_AMOUNT);
    EXPECT_EQ(text(IDC_AMOUNT), u"");
    press(Key::Soft1);
    ASSERT_EQ(storedDues().size(), 1u);
    // An emptied field means "no change": Save writes neither 0 nor the rounded 12.35 that was on
    // display, but the full value the due had when it was opened.
    EXPECT_DOUBLE_EQ(storedDues()[0].amount, 12.3456);
}

// What the user types in Amount is read in the locale's own format as well
// as with a point; the locale's reading wins where both take the whole text.
TEST_F(Editor, AmountsAreReadInTheUsersFormat)
{
    // The starting point decides what an empty Amount falls back to: 0 on a new due, 12.50 on the
    // stored one.
    enum class Opens { NewDue, Stored1250 };
    enum class Does { Types, TypesNothing, EmptiesWithHeldBack };
    // The same text can give different amounts by locale. "12,50" is 12.5 under de-DE, where the
    // comma is the decimal sign, but 12 under en-US, where the number ends at the comma. "12.50"
    // under de-DE is still 12.5 and not 1250.
    struct Case {
        char const* locale;
        Opens opens;
        Does does;
        char16_t const* typed;
        double stored;
    } const cases[] = {
        { "en-US", Opens::NewDue, Does::Types, u"1234.56", 1234.56 },
        { "en-US", Opens::NewDue, Does::Types, u"1,234.56", 1234.56 },
        { "en-US", Opens::NewDue, Does::Types, u"12abc", 12 },
        { "en-US", Opens::NewDue, Does::TypesNothing, u"", 0 },
        { "en-US", Opens::Stored1250, Does::EmptiesWithHeldBack, u"", 12.50 },
        { "de-DE", Opens::NewDue, Does::Types, u"12,50", 12.5 },
        { "de-DE", Opens::NewDue, Does::Types, u"1.234,50", 1234.5 },
        { "de-DE", Opens::NewDue, Does::Types, u"12.50", 12.5 },
        { "fr-FR", Opens::NewDue, Does::Types, u"1\u00a0234,50", 1234.5 },
        { "fr-FR", Opens::NewDue, Does::Types, u"1 234,50", 1234.5 },
        { "fr-FR", Opens::NewDue, Does::Types, u"1\u202f234,50", 1234.5 },
        // A number in neither reading keeps the number it begins with.
        { "en-US", Opens::NewDue, Does::Types, u"12,50", 12 },
        { "en-US", Opens::NewDue, Does::Types, u"1,5", 1 },
    };
    for (Case const& row : cases) {
        std::string typed = narrow(row.typed);
        SCOPED_TRACE(std::string(row.locale) + " \"" + typed + "\"");
        // Each row starts from an empty store and a fresh start with its own locale. Without the
        // wipe, dues from earlier rows would pile up and the check for exactly one stored due
        // would fail from the second row on.
        wipe();
        if (row.opens == Opens::Stored1250)
            seed({ due(u"Gym", at(2005, 5, 2), 12.50) });
        start(Device::default_screen_profile(), "2005-05-14T10:30:00", row.locale);
        if (row.opens == Opens::Stored1250) {
            selectRow(0);
            choose(Key::Soft2, IDM_MODIFY);
            ASSERT_EQ(text(IDC_AMOUNT), u"12.50");
        } else {
            choose(Key::Soft1, IDM_NEW_DUE);
            ASSERT_EQ(text(IDC_AMOUNT), u"");
        }
        if (row.does == Does::Types)
            typeInto(IDC_AMOUNT, row.typed);
        if (row.does == Does::EmptiesWithHeldBack) {
            focus(IDC_AMOUNT);
            // One long press has to remove all five characters of "12.50", so this relies on key
            // repeat. The wait lets the repeats be handled before the text is read.
            device().device().hold_key(VK_TBACK, std::chrono::milliseconds(3000));
            device().wait_for_idle();
            ASSERT_EQ(text(IDC_AMOUNT), u"");
        }
        press(Key::Soft1);
        auto dues = storedDues();
        ASSERT_EQ(dues.size(), 1u);
        EXPECT_DOUBLE_EQ(dues[0].amount, row.stored);
    }
}

TEST_F(Editor, AnAmountThatIsNoFiniteNumberKeepsTheOldValue)
{
    // "nan" or "1e999" would read as a number and turn the totals into
    // "nan"; the editor keeps the amount it opened with instead.
    seed({ due(u"Gym", at(2005, 5, 2), 12.5) });
    start();
    // "1e999" and "-1e400" lie beyond the range of a double, which ends near 1.8e308, and would
    // become infinities. "nan" and "-inf" are spellings that the C number parsers accept. All
    // rounds share one due, which works because each round must leave it at 12.5.
    for (char16_t const* typed : { u"nan", u"1e999", u"-inf", u"-1e400" }) {
        selectRow(0);
        choose(Key::Soft2, IDM_MODIFY);
        // The field opens with "12.50" in it. Clearing it first makes the typed text stand alone
        // instead of joining the old digits.
        clearField(IDC_AMOUNT);
        typeInto(IDC_AMOUNT, typed);
        press(Key::Soft1);
        ASSERT_EQ(storedDues().size(), 1u);
        EXPECT_DOUBLE_EQ(storedDues()[0].amount, 12.5)
            << std::string(typed, typed + std::char_traits<char16_t>::length(typed));
    }
}

TEST_F(Editor, HugeAmountsNeverOverrunTheField)
{
    // Written out with two decimals, 1e150 takes 151 digits, a point and 2 decimals, 154
    // characters in all, more than the 99 that the field holds.
    seed({ due(u"Huge", at(2005, 5, 2), 1e150) });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    std::u16string shown = text(IDC_AMOUNT);
    EXPECT_LT(shown.size(), 100u);
    // Saving without touching the field must keep the stored number, because the text on display
    // is too short to hold it in full.
    press(Key::Soft1);
    // Saved unchanged, the amount reads back exactly.
    EXPECT_DOUBLE_EQ(storedDues()[0].amount, 1e150);
}

TEST_F(Editor, LongTextsAreCutToTheirFieldsAsTheyArrive)
{
    seed({ due(u"Short", at(2005, 5, 2)) });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    // The lengths all exceed what the fields keep: 99 characters for Title, Pay To, Account No and
    // Amount, 255 for Notes. The 101 for Account No is only two over, close to the boundary.
    replaceText(IDC_TITLE, repeated(u't', 120));
    replaceText(IDC_PAY_TO, repeated(u'p', 130));
    replaceText(IDC_ACCOUNT_NO, repeated(u'a', 101));
    replaceText(IDC_NOTES, repeated(u'n', 300));
    replaceText(IDC_AMOUNT, repeated(u'1', 110));
    // Each field takes what Save keeps, as it arrives: what is shown is what
    // is stored.
    EXPECT_EQ(text(IDC_TITLE), repeated(u't', 99));
    EXPECT_EQ(text(IDC_PAY_TO), repeated(u'p', 99));
    EXPECT_EQ(text(IDC_ACCOUNT_NO), repeated(u'a', 99));
    EXPECT_EQ(text(IDC_NOTES), repeated(u'n', 255));
    EXPECT_EQ(text(IDC_AMOUNT), repeated(u'1', 99));
    press(Key::Soft1);
    DueRecord stored = storedDues().at(0);
    EXPECT_EQ(std::u16string(stored.title), repeated(u't', 99));
    EXPECT_EQ(std::u16string(stored.payTo), repeated(u'p', 99));
    EXPECT_EQ(std::u16string(stored.accountNo), repeated(u'a', 99));
    EXPECT_EQ(std::u16string(stored.notes), repeated(u'n', 255));
}

// A cut at a field's length that falls inside a surrogate pair drops its
// first half as well, so no lone surrogate is stored.
TEST_F(Editor, ACutNeverSplitsACharacter)
{
    seed({ due(u"Short", at(2005, 5, 2)) });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    // The emoji takes two UTF-16 units. After 98 letters it fills units 99 and 100, so a cut at 99
    // would leave its first half behind; 98 letters must remain. Notes does the same at 255 with
    // 254 letters. In Pay To, 97 letters plus the pair make exactly 99, which fits.
    std::u16string title = repeated(u't', 98) + u"\U0001F4B0" + u"tail";
    std::u16string notes = repeated(u'n', 254) + u"\U0001F4B0";
    std::u16string payTo = repeated(u'p', 97) + u"\U0001F4B0";
    // The texts are set in one step, not typed. An edit control's own text limit restrains user
    // input but not WM_SETTEXT, so that limit alone would not cut them.
    device().on_gui([&] {
        SetDlgItemTextW(activeDialog(), IDC_TITLE, title.c_str());
        SetDlgItemTextW(activeDialog(), IDC_NOTES, notes.c_str());
        SetDlgItemTextW(activeDialog(), IDC_PAY_TO, payTo.c_str());
    });
    press(Key::Soft1);
    DueRecord stored = storedDues().at(0);
    EXPECT_EQ(std::u16string(stored.title), repeated(u't', 98));
    EXPECT_EQ(std::u16string(stored.notes), repeated(u'n', 254));
    // A pair that fits whole stays.
    EXPECT_EQ(std::u16string(stored.payTo), payTo);
}

TEST_F(Editor, CancelAndCloseLeaveTheDueAsItWas)
{
    // The due starts as unpaid with a reminder, so toggling both boxes reverses both flags and a
    // save by mistake would show in either one.
    DueRecord original = due(u"Water", at(2005, 5, 9, 8, 15), 30.0, 0, 1);
    lstrcpyW(original.notes, u"keep me");
    seed({ original });
    start();
    // Both rounds run on the same due without a restart, so the second also depends on the first
    // having left it unchanged.
    for (int closeByMessage = 0; closeByMessage < 2; ++closeByMessage) {
        SCOPED_TRACE(closeByMessage ? "WM_CLOSE" : "Cancel");
        selectRow(0);
        choose(Key::Soft2, IDM_MODIFY);
        replaceText(IDC_TITLE, u"changed");
        toggle(IDC_REMIND);
        toggle(IDC_PAID);
        replaceText(IDC_NOTES, u"gone");
        if (closeByMessage)
            device().on_gui([] { PostMessageW(activeDialog(), WM_CLOSE, 0, 0); });
        else
            press(Key::Soft2);
        // WM_CLOSE is only posted, so the dialog may still be open when on_gui returns. Waiting
        // lets the message be handled before the checks.
        device().wait_for_idle();
        EXPECT_FALSE(dialogShown(IDC_TITLE));
        DueRecord stored = storedDues().at(0);
        EXPECT_EQ(std::u16string(stored.title), u"Water");
        EXPECT_EQ(std::u16string(stored.notes), u"keep me");
        EXPECT_EQ(stored.remind, 1);
        EXPECT_EQ(stored.paid, 0);
        EXPECT_DOUBLE_EQ(stored.amount, 30.0);
        EXPECT_TRUE(hasReminder(stored.oid));
    }
}

TEST_F(Editor, BackInTheTitleDeletesACharacter)
{
    start();
    choose(Key::Soft1, IDM_NEW_DUE);
    typeInto(IDC_TITLE, u"abc");
    press(Key::Back);
    EXPECT_EQ(text(IDC_TITLE), u"ab");
    // The key must be used up by the edit field: it deletes the "c" and does not also close the
    // dialog.
    EXPECT_TRUE(dialogShown(IDC_TITLE));
    press(Key::Soft2);
}

TEST_F(Editor, FlagsOtherThanOneOpenUntickedAndSaveAsZero)
{
    // Here paid is 3 and remind is 2. Only the value 1 counts as ticked.
    seed({ due(u"Odd flags", at(2005, 5, 2), 1.0, 3, 2) });
    start();
    selectRow(0);
    choose(Key::Soft2, IDM_MODIFY);
    EXPECT_FALSE(checked(IDC_REMIND));
    EXPECT_FALSE(checked(IDC_PAID));
    press(Key::Soft1);
    // Save writes the state of the check boxes, not the flags as read, so 2 and 3 become 0
    // although the user changed nothing.
    EXPECT_EQ(storedDues().at(0).remind, 0);
    EXPECT_EQ(storedDues().at(0).paid, 0);
}

TEST_F(Editor, SeriesPageFixesTheDateForExactlyOneOpening)
{
    start();
    // The series page is accepted with its defaults, which is why the fixed date below is the
    // clock's day, 14 May.
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    press(Key::Soft1);
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    EXPECT_FALSE(enabled(IDC_DUE_DATE));
    SYSTEMTIME fixed = pickerValue(IDC_DUE_DATE);
    EXPECT_EQ(fixed.wMonth, 5);
    EXPECT_EQ(fixed.wDay, 14);
    press(Key::Soft2);
    EXPECT_TRUE(storedDues().empty());
    // The lock must be gone even after Cancel. If it stayed set, the plain New > Due that follows
    // in the same run would open with its date picker disabled.
    EXPECT_EQ(device().on_gui([] { return lockDueDate; }), 0);

    choose(Key::Soft1, IDM_NEW_DUE);
    EXPECT_TRUE(enabled(IDC_DUE_DATE));
    press(Key::Soft2);
}

TEST_F(Editor, AnUnlockedOpeningClearsTheSeriesIdOfCurrentDue)
{
    // Two members, in May and June, share series id 6; only the May one lies in the month shown at
    // the start.
    seed({ due(u"Loan", at(2005, 5, 5), 100.0, 0, 0, 6), due(u"Loan", at(2005, 6, 5), 100.0, 0, 0, 6) });
    start();
    selectRow(0);
    // The detail view keeps currentDue after its flow, so the editor's
    // effect on it shows: Modify, this record only, then Cancel.
    choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
    choose(Key::Soft1, IDM_DETAIL_MODIFY);
    ASSERT_TRUE(questionShown());
    press(Key::Soft2);
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    press(Key::Soft2);
    // The id is cleared when the editor opens, not on Save: it is already 0 here although the
    // editor was cancelled.
    EXPECT_EQ(device().on_gui([] { return currentDue.seriesId; }), 0u);
    // The change stays in memory. Cancel stored nothing, so the members in the store still belong
    // to series 6.
    for (DueRecord const& stored : storedDues())
        EXPECT_EQ(stored.seriesId, 6u);
}

}
