// The advance notice: its setting as kept and as typed, and which notices
// fall due as the test clock crosses the notice's minute and a day
// boundary, with the dues paid, moved or without a reminder on the way.
#include "ExportTestSupport.h"

#include <AdvanceNotices.h>
#include <TemporaryStateFolder.h>

#include <gtest/gtest.h>

namespace {

using namespace ExportTest;

// Checks the advance notice from its typed text to the record of what was shown. Setting text is
// parsed, and one setting goes through a state folder and back. due_notices is then given dues, a
// setting, a clock time and the set of notices already shown; it reports what is due, and the
// caller adds the keys to that set. The last test keeps the set in a folder, filtered by the dues
// that still exist. Clock times are plain arguments, so no test waits.
TEST(AdvanceNotice, SettingsAreKeptAndBadOnesRefused)
{
    struct Case {
        char const* text;
        std::optional<Export::AdvanceNotice> expected;
    };
    // The accepted days run from 1 to 365. The hour may have one digit, as in "1 9:05", but the
    // minute needs two, so "3 9:5" is refused. A line end after the minute is allowed, other
    // trailing text is not.
    Case const cases[] = {
        { "3 09:00", Export::AdvanceNotice { 3, 9, 0 } },
        { "1 9:05\n", Export::AdvanceNotice { 1, 9, 5 } },
        { "365 23:59", Export::AdvanceNotice { 365, 23, 59 } },
        { "0 09:00", std::nullopt },
        { "366 09:00", std::nullopt },
        { "3 24:00", std::nullopt },
        { "3 09:60", std::nullopt },
        { "3 9:5", std::nullopt },
        { "3 09:00 extra", std::nullopt },
        { "-1 09:00", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Export::parse_advance_notice(c.text), c.expected) << c.text;

    TemporaryStateFolder state;
    EXPECT_FALSE(Export::kept_advance_notice(state.folder()).notice) << "off by default";
    ASSERT_EQ(Export::keep_advance_notice(state.folder(), Export::AdvanceNotice { 2, 18, 30 }), "");
    EXPECT_EQ(Export::kept_advance_notice(state.folder()).notice, (Export::AdvanceNotice { 2, 18, 30 }));
    // Keeping no value must replace the stored 2 18:30, or the notice could not be switched off
    // again.
    ASSERT_EQ(Export::keep_advance_notice(state.folder(), std::nullopt), "");
    EXPECT_FALSE(Export::kept_advance_notice(state.folder()).notice);
}

TEST(AdvanceNotice, ANoticeFallsDueAtItsMinuteAcrossADayBoundaryAndOnlyOnce)
{
    // Due on the 15th at 08:00; the notice one day before at 23:30, so the
    // clock crosses midnight while it is pending.
    Export::StoredDue dues[] = {
        make_due({ .title = "Power",
            .date = date_of(2005, 5, 15, 8, 0, 0),
            .amount = 45.9,
            .remind = 1,
            .oid = 4 }),
        make_due(
            { .title = "Paid", .date = date_of(2005, 5, 15, 8, 0, 0), .remind = 1, .paid = 1, .oid = 5 }),
        make_due({ .title = "Quiet", .date = date_of(2005, 5, 15, 8, 0, 0), .oid = 6 }),
    };
    // One day before 15 May at 23:30 is 14 May 23:30, which leaves eight and a half hours until
    // the due time.
    Export::AdvanceNotice notice { 1, 23, 30 };
    std::set<Export::NoticeKey> shown;
    struct Step {
        SYSTEMTIME now;
        size_t expected;
    };
    // The window includes its start and excludes its end: 23:29:59 gives nothing, 23:30:00 gives
    // the notice, and 08:00:00 on the due day gives nothing again.
    Step const steps[] = {
        { date_of(2005, 5, 14, 23, 29, 59), 0 }, { date_of(2005, 5, 14, 23, 30, 0), 1 },
        { date_of(2005, 5, 15, 0, 1, 0), 1 }, { date_of(2005, 5, 15, 7, 59, 0), 1 },
        { date_of(2005, 5, 15, 8, 0, 0), 0 }, // the phone's own reminder from here
    };
    for (auto const& step : steps) {
        // The shown set stays empty throughout this loop, so the same notice is found at each of
        // the three middle steps. "in 1 day" is expected even after midnight on the due day.
        auto found = Export::due_notices(dues, notice, step.now, shown);
        ASSERT_EQ(found.size(), step.expected) << Export::iso_date_time(step.now);
        if (!found.empty()) {
            EXPECT_EQ(found[0].record_oid, 4u);
            EXPECT_EQ(found[0].summary, "Power: 45.90 in 1 day");
            EXPECT_EQ(found[0].body, "Due 2005-05-15 08:00");
        }
    }
    auto first = Export::due_notices(dues, notice, date_of(2005, 5, 14, 23, 45, 0), shown);
    shown.insert(Export::notice_key(first.at(0)));
    EXPECT_TRUE(Export::due_notices(dues, notice, date_of(2005, 5, 15, 0, 1, 0), shown).empty())
        << "shown once";

    // Paid before its notice: none; moved to another day: a new one then.
    dues[0].due.paid = 1;
    // An empty shown set is passed here, so being paid is the only thing that can hold the notice
    // back.
    EXPECT_TRUE(Export::due_notices(dues, notice, date_of(2005, 5, 14, 23, 45, 0), {}).empty());
    dues[0].due.paid = 0;
    // The notice moves to 19 May 23:30. Record 4 already has a key in the shown set and must still
    // be reported, so a key has to depend on more than the record.
    dues[0].due.dueDate = date_of(2005, 5, 20, 8, 0, 0);
    EXPECT_TRUE(Export::due_notices(dues, notice, date_of(2005, 5, 15, 0, 1, 0), shown).empty());
    EXPECT_EQ(Export::due_notices(dues, notice, date_of(2005, 5, 19, 23, 31, 0), shown).size(), 1u);
}

TEST(AdvanceNotice, WhatWasShownIsKeptForTheDuesStillThere)
{
    TemporaryStateFolder state;
    Export::StoredDue dues[] = { make_due({ .remind = 1, .oid = 4 }), make_due({ .remind = 1, .oid = 9 }) };
    // No due has oid 77, so its key must be dropped on keeping although its time text equals that
    // of the other two.
    std::set<Export::NoticeKey> shown { { 4, "20050511T0900" }, { 9, "20050511T0900" },
        { 77, "20050511T0900" } };
    ASSERT_EQ(Export::keep_shown_notices(state.folder(), shown, dues), "");
    auto kept = Export::shown_notices(state.folder());
    EXPECT_EQ(kept, (std::set<Export::NoticeKey> { { 4, "20050511T0900" }, { 9, "20050511T0900" } }))
        << "a deleted due's notice is forgotten";
}

}
