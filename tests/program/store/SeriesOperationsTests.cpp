// nextSeriesId, deleteSeries and updateSeries on a headless device.
#include "ProgramFixture.h"

#include "SeriesOperations.h"

// Checks series operations against real records and the notifications registered for them,
// starting from the empty store the fixture sets up for each test. The oid links the two sides:
// addDue returns it, loadDue takes it, and remindersOf matches it against a notification's
// arguments. Single dues, which carry seriesId 0, and neighbouring series serve as controls, so an
// operation that reaches too far shows up as clearly as one that misses a member. The edit tests
// save the edited record with updateDue first and then pass the same record to updateSeries.
class SeriesOperationsTest : public ProgramFixture {
protected:
    // A monthly series of `count` dues from January 2005 on the given day,
    // each with its own notes and "Remind Me" set.
    std::vector<CEOID> addMonthly(DWORD seriesId, int count, char16_t const* title, double amount)
    {
        std::vector<CEOID> oids;
        for (int i = 0; i < count; ++i) {
            // Gives each member different notes, "month A" for i = 0 up to "month L" for i = 11,
            // so notes copied from one member to another can be detected.
            std::u16string notes = u"month ";
            notes += static_cast<char16_t>(u'A' + i);
            // The remainder keeps the month within 1 to 12. The year stays 2005, so a thirteenth
            // member would fall in January 2005 again.
            DueRecord due = makeDue(title, makeTime(2005, static_cast<WORD>(1 + i % 12), 15, 9, 0), 1, 0,
                amount, seriesId, u"Old payee", u"Old account", notes.c_str());
            CEOID oid = addDue(due);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot be used in a function that returns a vector.
            EXPECT_NE(oid, 0u);
            oids.push_back(oid);
        }
        return oids;
    }
};

TEST_F(SeriesOperationsTest, NextSeriesIdIsOneMoreThanTheLargestStoredAndNeverZero)
{
    struct Case {
        char const* name;
        std::vector<DWORD> stored; // the seriesId of each stored due
        DWORD expected;
    };
    // Normally the result is the maximum plus one: 7 gives 8. For 0xFFFFFFFF that sum would wrap
    // to 0, the mark of a single due, so the lowest unused number from 1 is expected instead: with
    // 1, 2 and 4 taken, 3.
    const Case cases[] = {
        { "no due stored", {}, 1 },
        { "only single dues", { 0, 0, 0 }, 1 },
        { "series 1, 2 and 7 with singles", { 1, 0, 7, 2, 7, 0 }, 8 },
        { "one below the largest identifier", { 0xFFFFFFFE }, 0xFFFFFFFF },
        { "the largest identifier alone", { 0xFFFFFFFF, 0 }, 1 },
        { "the largest, then the first gap", { 0xFFFFFFFF, 1, 2, 2, 4, 0 }, 3 },
        { "the largest and one below it", { 0xFFFFFFFF, 0xFFFFFFFE, 1 }, 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each starts by emptying it. storedDues returns a finished
        // copy, so deleting here does not disturb a walk in progress.
        for (DueRecord const& due : storedDues())
            deleteDue(due.oid);
        for (DWORD id : c.stored)
            ASSERT_NE(addDue(makeDue(u"d", makeTime(2005, 3, 1, 8, 0), 0, 0, 1.0, id)), 0u);
        EXPECT_EQ(nextSeriesId(), c.expected);
    }
}

TEST_F(SeriesOperationsTest, DeletingTheLargestSeriesHandsItsIdentifierOutAgain)
{
    addMonthly(3, 2, u"Three", 1.0);
    addMonthly(5, 2, u"Five", 1.0);
    EXPECT_EQ(nextSeriesId(), 6u);
    deleteSeries(5);
    // With series 5 gone the largest stored identifier is 3, hence 4. The number follows from the
    // records present, not from a counter that remembers 5.
    EXPECT_EQ(nextSeriesId(), 4u);
}

TEST_F(SeriesOperationsTest, DeleteSeriesRemovesEveryMemberAndItsReminderAndNothingElse)
{
    CEOID single = addDue(makeDue(u"Single", makeTime(2005, 4, 2, 8, 0), 1, 0, 9.0));
    std::vector<CEOID> other = addMonthly(4, 3, u"Other", 2.0);
    std::vector<CEOID> members = addMonthly(5, 12, u"Rent", 750.0);
    // Series 4 and 6 lie on either side of the deleted one, so a wrong bound in either direction
    // would cost one of them a member.
    std::vector<CEOID> higher = addMonthly(6, 2, u"Higher", 3.0);
    ASSERT_EQ(storedCount(), 18);

    deleteSeries(5);

    EXPECT_EQ(storedCount(), 6);
    for (CEOID oid : members) {
        // An oid of 0 in the loaded record means that no such due is stored any more.
        EXPECT_EQ(loadDue(oid).oid, 0u) << oid;
        EXPECT_TRUE(remindersOf(oid).empty()) << oid;
    }
    for (CEOID oid : other)
        EXPECT_EQ(remindersOf(oid).size(), 1u);
    for (CEOID oid : higher)
        EXPECT_EQ(remindersOf(oid).size(), 1u);
    EXPECT_EQ(loadDue(single).oid, single);
    EXPECT_EQ(remindersOf(single).size(), 1u);
    // Three for series 4, two for series 6 and one for the single due. The total also catches a
    // leftover notification whose arguments match none of the oids checked above.
    EXPECT_EQ(programReminders().size(), 6u);
}

TEST_F(SeriesOperationsTest, UpdateSeriesCopiesExactlyTheFourSharedFields)
{
    CEOID single = addDue(makeDue(u"Single", makeTime(2005, 4, 2, 8, 0), 1, 0, 9.0, 0, u"P", u"A", u"N"));
    std::vector<CEOID> other = addMonthly(8, 2, u"Other", 2.0);
    std::vector<CEOID> members = addMonthly(9, 12, u"Rent", 750.0);

    // The user edits the March member and saves it for the whole series.
    CEOID march = members[2];
    // Loading the stored record keeps its oid and seriesId, which the two updates receive in no
    // other way.
    DueRecord edited = loadDue(march);
    lstrcpyW(edited.title, u"New rent");
    edited.amount = 800.0;
    lstrcpyW(edited.payTo, u"New payee");
    lstrcpyW(edited.accountNo, u"New account");
    // Date, paid state and notes now differ from the other members' values, so any of them
    // spreading through the series would fail the checks below.
    edited.dueDate = makeTime(2005, 3, 20, 18, 45);
    edited.paid = 1;
    edited.remind = 1;
    lstrcpyW(edited.notes, u"paid early");
    updateDue(edited);
    updateSeries(edited);

    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        DueRecord due = loadDue(members[i]);
        EXPECT_EQ(due.oid, members[i]);
        EXPECT_EQ(std::u16string(due.title), u"New rent");
        EXPECT_EQ(due.amount, 800.0);
        EXPECT_EQ(std::u16string(due.payTo), u"New payee");
        EXPECT_EQ(std::u16string(due.accountNo), u"New account");
        EXPECT_EQ(due.seriesId, 9u);
        if (members[i] == march) {
            EXPECT_TRUE(sameWallClock(due.dueDate, makeTime(2005, 3, 20, 18, 45)));
            EXPECT_EQ(due.paid, 1);
            EXPECT_EQ(std::u16string(due.notes), u"paid early");
        } else {
            EXPECT_TRUE(sameWallClock(due.dueDate, makeTime(2005, static_cast<WORD>(1 + i % 12), 15, 9, 0)));
            EXPECT_EQ(due.paid, 0);
            EXPECT_EQ(due.remind, 1);
            std::u16string notes = u"month ";
            notes += static_cast<char16_t>(u'A' + i);
            EXPECT_EQ(std::u16string(due.notes), notes);
            // Every other member's reminder now names the new title and
            // amount, at its own date.
            auto reminders = remindersOf(members[i]);
            // Fatal, because the next check reads the first element.
            ASSERT_EQ(reminders.size(), 1u);
            EXPECT_EQ(narrow(reminders[0].text),
                "New rent - $800.00\n" + std::to_string(1 + i % 12) + "/15/2005 9:00 AM");
        }
    }
    // The edited member was paid, so it has no reminder.
    EXPECT_TRUE(remindersOf(march).empty());

    // Dues of other series and single dues are left alone.
    for (CEOID oid : other) {
        DueRecord due = loadDue(oid);
        EXPECT_EQ(std::u16string(due.title), u"Other");
        EXPECT_EQ(std::u16string(due.payTo), u"Old payee");
        EXPECT_EQ(due.amount, 2.0);
    }
    DueRecord alone = loadDue(single);
    EXPECT_EQ(std::u16string(alone.title), u"Single");
    EXPECT_EQ(std::u16string(alone.payTo), u"P");
    EXPECT_EQ(alone.amount, 9.0);
}

// After a whole-series edit each member has exactly the reminder its own
// flags call for: one, with the new title and amount at its own date and
// end of day, when it is unpaid with "Remind Me"; none otherwise, also for
// a member whose reminder was missing or doubled before.
TEST_F(SeriesOperationsTest, AWholeSeriesEditBringsEveryMembersReminderInLine)
{
    struct Member {
        char const* name;
        LONG remind;
        LONG paid;
        // True only means that the test leaves alone whatever addDue registered; it does not
        // promise that a reminder exists.
        bool reminders_before; // false: its reminder was removed behind its back
        bool expect_reminder;
    };
    Member const table[] = {
        { "unpaid with Remind Me", 1, 0, true, true },
        { "paid with Remind Me", 1, 1, true, false },
        { "unpaid without Remind Me", 0, 0, true, false },
        { "paid without Remind Me", 0, 1, true, false },
        { "unpaid with Remind Me, reminder lost", 1, 0, false, true },
    };
    CEOID single = addDue(makeDue(u"Single", makeTime(2005, 4, 2, 8, 0), 1, 0, 9.0));
    std::vector<CEOID> oids;
    for (size_t i = 0; i < std::size(table); ++i) {
        DueRecord due = makeDue(u"Gym", makeTime(2005, static_cast<WORD>(2 + i), 10, 7, 30), table[i].remind,
            table[i].paid, 30.0, 3);
        oids.push_back(addDue(due));
        ASSERT_NE(oids.back(), 0u);
        // The stored due still asks for a reminder after this, so updateSeries has to register a
        // new one and cannot rely on finding an old one.
        if (!table[i].reminders_before)
            reminderScheduler.clearReminder(oids.back());
    }

    DueRecord edited = loadDue(oids[0]);
    lstrcpyW(edited.title, u"Gym (new club)");
    edited.amount = 35.0;
    updateDue(edited);
    updateSeries(edited);

    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].name);
        auto reminders = remindersOf(oids[i]);
        if (!table[i].expect_reminder) {
            EXPECT_TRUE(reminders.empty());
            continue;
        }
        ASSERT_EQ(reminders.size(), 1u);
        // Row i was stored in month 2 + i, so the last row expects "6/10/2005 7:30 AM" in its
        // text.
        WORD month = static_cast<WORD>(2 + i);
        EXPECT_EQ(narrow(reminders[0].text),
            "Gym (new club) - $35.00\n" + std::to_string(month) + "/10/2005 7:30 AM");
        EXPECT_TRUE(sameWallClock(reminders[0].start, makeTime(2005, month, 10, 7, 30)));
        EXPECT_TRUE(sameWallClock(reminders[0].end, makeTime(2005, month, 10, 23, 59)));
    }
    auto alone = remindersOf(single);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(narrow(alone[0].text), "Single - $9.00\n4/2/2005 8:00 AM");
    // Rows 0 and 4 of the table plus the single due; a duplicate or a stray notification would
    // raise the count.
    EXPECT_EQ(programReminders().size(), 3u);
}
