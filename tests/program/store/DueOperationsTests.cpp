// addDue, loadDue, updateDue and deleteDue on a headless device: what is
// stored, and the reminder each due is left with.
#include "ProgramFixture.h"

#include <cstdio>

// Writes dues through addDue and updateDue, reads them back with loadDue, and compares them with
// the reminders registered under the same identifier. Record and reminder are kept apart and share
// only that identifier, so a call can fail on the one and still change the other. updateDue brings
// the reminder in line with the flags and deleteDue removes it, both even when the record is gone.
// The two plain tests at the end call buildReminderText directly and need no store.
class DueOperationsTest : public ProgramFixture { };

TEST_F(DueOperationsTest, AddingAStoredCopyStoresASecondRecordUnderItsOwnIdentifier)
{
    CEOID first = addDue(makeDue(u"Rent", makeTime(2005, 6, 10, 8, 30), 0, 0, 750.0));
    ASSERT_NE(first, 0u);
    DueRecord copy = loadDue(first);
    ASSERT_EQ(copy.oid, first);

    // The copy still carries the first record's identifier. addDue must not take it as the target,
    // or the first record would be overwritten.
    CEOID second = addDue(copy);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(storedCount(), 2);
    // The stored PROP_OID is the record's own identifier, not the one passed.
    EXPECT_EQ(loadDue(second).oid, second);
    EXPECT_EQ(loadDue(first).oid, first);
    EXPECT_EQ(std::u16string(loadDue(second).title), u"Rent");
}

TEST_F(DueOperationsTest, AddedDueReadsBackFieldForField)
{
    DueRecord due = makeDue(
        u"Phone", makeTime(2005, 6, 10, 8, 30, 15), 1, 0, 39.99, 7, u"Telco", u"12-34", u"Pay online");
    CEOID oid = addDue(due);
    ASSERT_NE(oid, 0u);
    DueRecord back = loadDue(oid);
    EXPECT_EQ(back.oid, oid);
    EXPECT_EQ(std::u16string(back.title), u"Phone");
    EXPECT_TRUE(sameWallClock(back.dueDate, due.dueDate));
    EXPECT_EQ(back.dueDate.wDayOfWeek, 5); // 10 June 2005 was a Friday
    EXPECT_EQ(back.remind, 1);
    EXPECT_EQ(back.paid, 0);
    // An exact comparison of doubles: the amount has to come back bit for bit, not rounded through
    // a text or a currency type.
    EXPECT_EQ(back.amount, 39.99);
    EXPECT_EQ(std::u16string(back.payTo), u"Telco");
    EXPECT_EQ(std::u16string(back.accountNo), u"12-34");
    EXPECT_EQ(std::u16string(back.notes), u"Pay online");
    EXPECT_EQ(back.seriesId, 7u);
}

TEST_F(DueOperationsTest, ReminderRunsFromTheDueTimeTo2359WithTitleAmountAndDate)
{
    // Gives the date milliseconds and a day of the week, so the test can follow fields that the
    // reminder does not compute itself.
    SYSTEMTIME date = makeTime(2005, 6, 10, 8, 30, 0, 250);
    date.wDayOfWeek = 5;
    CEOID oid = addDue(makeDue(u"Rent", date, 1, 0, 12.5));
    ASSERT_NE(oid, 0u);

    auto reminders = remindersOf(oid);
    ASSERT_EQ(reminders.size(), 1u);
    Reminder const& reminder = reminders[0];
    EXPECT_TRUE(sameWallClock(reminder.start, date));
    // The expected end is the start with hour, minute and second replaced: 8:30:00 becomes
    // 23:59:00 on the same day.
    SYSTEMTIME end = date;
    end.wHour = 23;
    end.wMinute = 59;
    end.wSecond = 0;
    // Milliseconds and the day of the week pass unchanged.
    EXPECT_TRUE(sameWallClock(reminder.end, end));
    EXPECT_EQ(reminder.end.wDayOfWeek, date.wDayOfWeek);
    EXPECT_EQ(narrow(reminder.text), "Rent - $12.50\n6/10/2005 8:30 AM");
    EXPECT_EQ(narrow(reminder.title), "Orlowen Alarm");
}

TEST_F(DueOperationsTest, ADueAt2359WithSecondsEndsBeforeItStarts)
{
    // Replacing the seconds with zero puts the end at 23:59:00, thirty seconds before the start at
    // 23:59:30.
    SYSTEMTIME date = makeTime(2005, 6, 10, 23, 59, 30);
    CEOID oid = addDue(makeDue(u"Late", date, 1, 0, 1.0));
    // The scheduler was asked for the reminder (its text is the last one
    // registered)...
    EXPECT_EQ(narrow(reminderScheduler.dialogText), "Late - $1.00\n6/10/2005 11:59 PM");
    // ...with both times as they are. The platform refuses a period that ends
    // before it starts; when one is registered, it carries exactly those times.
    auto reminders = remindersOf(oid);
    ASSERT_LE(reminders.size(), 1u);
    if (!reminders.empty()) {
        EXPECT_TRUE(sameWallClock(reminders[0].start, date));
        EXPECT_TRUE(sameWallClock(reminders[0].end, makeTime(2005, 6, 10, 23, 59, 0)));
    }
}

// After an update the due has a reminder exactly when remind is 1 and paid 0,
// whatever it had before.
TEST_F(DueOperationsTest, UpdateSetsOrClearsTheReminderFromTheFlags)
{
    struct Case {
        char const* name;
        LONG remind;
        LONG paid;
        bool reminded;
    };
    static const Case cases[] = {
        { "remind, unpaid", 1, 0, true },
        { "remind, paid", 1, 1, false },
        { "no remind, unpaid", 0, 0, false },
        { "no remind, paid", 0, 1, false },
        { "remind 2 is not 1", 2, 0, false },
        { "paid -1 is not 0", 1, -1, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a due that has a reminder, so the cases that expect none prove
        // that it was removed and not merely never set.
        CEOID oid = addDue(makeDue(u"Gas", makeTime(2005, 6, 12, 9, 0), 1, 0, 20.0));
        ASSERT_EQ(remindersOf(oid).size(), 1u);
        DueRecord due = loadDue(oid);
        due.remind = c.remind;
        due.paid = c.paid;
        EXPECT_TRUE(updateDue(due));
        EXPECT_EQ(remindersOf(oid).size(), c.reminded ? 1u : 0u);
        // The flag is stored as given, even -1. The reminder rule compares with exactly 0 and 1,
        // so such a value counts as neither unpaid nor a request to be reminded.
        EXPECT_EQ(loadDue(oid).paid, c.paid);
    }
}

TEST_F(DueOperationsTest, MarkingPaidThenUnpaidRemovesAndSetsTheReminderAgain)
{
    CEOID oid = addDue(makeDue(u"Water", makeTime(2005, 6, 20, 10, 0), 1, 0, 5.0));
    DueRecord due = loadDue(oid);
    due.paid = 1;
    updateDue(due);
    EXPECT_TRUE(remindersOf(oid).empty());
    // The same record is changed back without loading it again, so the second update has to set
    // the reminder from the flags alone; none is left to keep.
    due.paid = 0;
    updateDue(due);
    EXPECT_EQ(remindersOf(oid).size(), 1u);
}

TEST_F(DueOperationsTest, UpdatingTwiceLeavesOneReminderWithTheSecondText)
{
    CEOID oid = addDue(makeDue(u"Rent", makeTime(2005, 6, 10, 8, 30), 1, 0, 12.5));
    DueRecord due = loadDue(oid);
    lstrcpyW(due.title, u"Rent for June");
    due.amount = 1000.0;
    due.dueDate = makeTime(2005, 6, 11, 9, 15);
    updateDue(due);
    auto reminders = remindersOf(oid);
    // The second registration replaces the first. Text, amount and start all come from the update,
    // with 1000.0 shown as $1,000.00.
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(narrow(reminders[0].text), "Rent for June - $1,000.00\n6/11/2005 9:15 AM");
    EXPECT_TRUE(sameWallClock(reminders[0].start, makeTime(2005, 6, 11, 9, 15)));
}

TEST_F(DueOperationsTest, UpdateOfAMissingIdentifierWritesNothingButStillAlignsTheReminder)
{
    CEOID kept = addDue(makeDue(u"Kept", makeTime(2005, 6, 1, 8, 0)));
    CEOID gone = addDue(makeDue(u"Gone", makeTime(2005, 6, 2, 8, 0), 1, 0, 3.0));
    deleteDue(gone);
    ASSERT_EQ(storedCount(), 1);

    DueRecord ghost = makeDue(u"Ghost", makeTime(2005, 6, 3, 8, 0), 1, 0, 4.0);
    ghost.oid = gone;
    // The result tells only whether the record was written; false does not mean that the reminder
    // was left alone.
    EXPECT_FALSE(updateDue(ghost));
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(std::u16string(loadDue(kept).title), u"Kept");
    // The reminder of that identifier is set all the same...
    ASSERT_EQ(remindersOf(gone).size(), 1u);
    EXPECT_EQ(narrow(remindersOf(gone)[0].text), "Ghost - $4.00\n6/3/2005 8:00 AM");
    // ...and cleared when the record asks for none.
    ghost.remind = 0;
    EXPECT_FALSE(updateDue(ghost));
    EXPECT_TRUE(remindersOf(gone).empty());
}

TEST_F(DueOperationsTest, LoadOfADeletedIdentifierIsTheResetRecordWithTheUtcTime)
{
    CEOID oid = addDue(makeDue(u"Old", makeTime(2005, 6, 10, 8, 30), 0, 0, 1.0, 3, u"Someone"));
    deleteDue(oid);
    // Loading reports no error. A caller can tell a missing record by the identifier 0 in the
    // result, since a stored due has a nonzero one.
    DueRecord due = loadDue(oid);
    EXPECT_EQ(due.oid, 0u);
    EXPECT_EQ(due.title[0], 0);
    EXPECT_EQ(due.payTo[0], 0);
    EXPECT_EQ(due.seriesId, 0u);
    EXPECT_EQ(due.amount, 0.0);
    SYSTEMTIME now = utcNow();
    EXPECT_TRUE(sameWallClock(due.dueDate, now));
    EXPECT_EQ(due.dueDate.wHour, 12); // UTC, not the device's 14:00
}

TEST_F(DueOperationsTest, DeleteRemovesTheDueAndItsReminderEvenWhenTheDueIsAlreadyGone)
{
    CEOID oid = addDue(makeDue(u"Rent", makeTime(2005, 6, 10, 8, 30), 1, 0, 12.5));
    // Has a reminder of its own, to show that deleting goes by the identifier and leaves other
    // dues alone.
    CEOID other = addDue(makeDue(u"Other", makeTime(2005, 6, 11, 8, 30), 1, 0, 2.0));
    deleteDue(oid);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_TRUE(remindersOf(oid).empty());
    EXPECT_EQ(remindersOf(other).size(), 1u);

    // A reminder left for an identifier whose record no longer exists.
    DueRecord ghost = makeDue(u"Ghost", makeTime(2005, 6, 3, 8, 0), 1, 0, 4.0);
    ghost.oid = oid;
    // Updating a record that is gone still sets its reminder, which is how the leftover comes
    // about here. The delete that follows must not stop at the missing record.
    updateDue(ghost);
    ASSERT_EQ(remindersOf(oid).size(), 1u);
    deleteDue(oid);
    EXPECT_TRUE(remindersOf(oid).empty());
    EXPECT_EQ(remindersOf(other).size(), 1u);
}

TEST_F(DueOperationsTest, AnImpossibleDateIsNeverStored)
{
    // 30 February has every field within its usual range and fails only against the calendar.
    // addDue answers with 0 and stores nothing.
    DueRecord due = makeDue(u"Never", makeTime(2005, 2, 30, 8, 0));
    EXPECT_EQ(addDue(due), 0u);
    EXPECT_EQ(storedCount(), 0);

    CEOID oid = addDue(makeDue(u"Real", makeTime(2005, 2, 28, 8, 0)));
    DueRecord changed = loadDue(oid);
    // The title is valid and is changed together with the bad month. It must not be stored either:
    // an update is written whole or not at all.
    changed.dueDate.wMonth = 13;
    lstrcpyW(changed.title, u"Changed");
    EXPECT_FALSE(updateDue(changed));
    DueRecord back = loadDue(oid);
    EXPECT_EQ(std::u16string(back.title), u"Real");
    EXPECT_EQ(back.dueDate.wMonth, 2);
}

// The reminder text in its 256-character buffer.
TEST(ReminderTextTest, BuildsTitleAmountAndDateAndCutsOnlyTheTitle)
{
    // Title, amount and date at 99 units each would need 301 with the separators, but the buffer
    // holds 255 and a terminator. Amount and date take 99 each, " - " three and the newline one,
    // 202 in all, which leaves 53 for the title.
    std::u16string longTitle(99, u'T');
    std::u16string longAmount(99, u'9');
    std::u16string longDate(99, u'D');
    // The currency text of 1.5e120: 121 digits in 41 groups.
    std::u16string hugeAmount = u"$1" + std::u16string(160, u'0') + u".00";
    // The pair takes units 53 and 54. With room for 53, a plain cut would keep its first half, so
    // the title ends at 52 and the whole text is one unit shorter than the buffer allows.
    std::u16string surrogateTitle
        = std::u16string(52, u'a') + u"\U0001F4B0" + std::u16string(45, u'b'); // 99 units

    struct Case {
        char const* name;
        std::u16string title, amount, date, expected;
    };
    const Case cases[] = {
        { "short", u"Rent", u"$12.50", u"6/10/2005 8:30 AM", u"Rent - $12.50\n6/10/2005 8:30 AM" },
        { "empty title", u"", u"$0.00", u"1/1/2005 12:00 AM", u" - $0.00\n1/1/2005 12:00 AM" },
        { "everything long: title cut to fit", longTitle, longAmount, longDate,
            std::u16string(255 - 202, u'T') + u" - " + longAmount + u"\n" + longDate },
        { "a cut never splits a surrogate pair", surrogateTitle, longAmount, longDate,
            std::u16string(52, u'a') + u" - " + longAmount + u"\n" + longDate },
        { "title of 99 with room", longTitle, u"$1.00", u"d", longTitle + u" - $1.00\nd" },
        { "a huge amount stays whole", longTitle, hugeAmount, u"d",
            std::u16string(255 - 3 - 165 - 2, u'T') + u" - " + hugeAmount + u"\nd" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight extra places filled with '#' show whether anything was written beyond the stated
        // size.
        WCHAR text[REMINDER_TEXT_CHARS + 8];
        for (auto& ch : text)
            ch = u'#';
        buildReminderText(c.title.c_str(), c.amount.c_str(), c.date.c_str(), text);
        EXPECT_EQ(std::u16string(text), c.expected);
        EXPECT_LE(lstrlenW(text), REMINDER_TEXT_CHARS - 1);
        // Nothing is written past the buffer.
        for (int i = REMINDER_TEXT_CHARS; i < REMINDER_TEXT_CHARS + 8; ++i)
            EXPECT_EQ(text[i], u'#');
    }
}

// A title field that is full has no terminator inside it, so the copy must be bounded by the
// field's length and not by a search for NUL.
TEST(ReminderTextTest, ATitleWithoutTerminatorIsReadOnlyToItsField)
{
    WCHAR field[DUE_TITLE_LENGTH + 1];
    for (auto& ch : field)
        ch = u'x';
    field[DUE_TITLE_LENGTH] = 0; // beyond the field: must not be reached
    // The last place of the field holds '!', which is missing from the expected text: at most
    // DUE_TITLE_LENGTH - 1 characters are taken, as the last place is meant for the terminator.
    field[DUE_TITLE_LENGTH - 1] = u'!';
    WCHAR text[REMINDER_TEXT_CHARS];
    buildReminderText(field, u"$1.00", u"d", text);
    EXPECT_EQ(std::u16string(text), std::u16string(99, u'x') + u" - $1.00\nd");
}
