// The device clock: started at a local time in a named zone, set, advanced,
// frozen; local time across daylight-saving changes; the kernel's time calls
// reading it.
#include <DeviceClock.h>

#include <gtest/gtest.h>
#include <winbase.h>
#include <windef.h>

#include <filesystem>

namespace {

using Device::DeviceClock;
using Device::TimeZone;

Kernel::CivilTime civil(int year, int month, int day, int hour, int minute, int second)
{
    Kernel::CivilTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

// The result is dereferenced without a check, so callers must pass a date and time that exist.
Kernel::Ticks ticks(Kernel::CivilTime const& time)
{
    return *Kernel::ticks_from_civil(time);
}

std::string text(Kernel::Ticks t)
{
    auto c = *Kernel::civil_from_ticks(t);
    char buffer[32];
    // Every field has a fixed width with leading zeros, so times can be compared as plain strings.
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
        c.second);
    return buffer;
}

// Tests that use real zones ask this first and skip themselves on a host without the files; those
// that only use UTC do not.
bool have_tz_database()
{
    return std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin");
}

TEST(DeviceClock, ParsesTheStartTime)
{
    auto time = DeviceClock::parse_local_time("2005-05-14T22:31:56");
    ASSERT_TRUE(time);
    EXPECT_EQ(text(ticks(*time)), "2005-05-14 22:31:56");
    EXPECT_TRUE(DeviceClock::parse_local_time("2005-05-14 22:31"));
    // Each entry breaks one rule: 2005 has no 29 February, hour 24 does not exist, the month needs
    // two digits, and nothing may follow the seconds, not even a Z. Leaving out the seconds is
    // allowed, as the line before shows.
    char const* const bad[] = { "", "2005-05-14", "2005-02-29T00:00:00", "2005-05-14T24:00:00",
        "2005-5-14T22:31:56", "2005-05-14T22:31:5x", "1600-01-01T00:00:00", "2005-05-14T22:31:56Z" };
    for (auto const* input : bad)
        EXPECT_FALSE(DeviceClock::parse_local_time(input)) << input;
}

TEST(DeviceClock, StartsAtALocalTimeInANamedZoneAndRunsOn)
{
    if (!have_tz_database())
        GTEST_SKIP() << "no tz database on this host";
    DeviceClock clock;
    // The zone comes first because set_local_time converts through it: 22:31:56 at UTC+2 is kept
    // as 20:31:56 UTC.
    ASSERT_TRUE(clock.set_time_zone("Europe/Berlin"));
    clock.set_local_time(civil(2005, 5, 14, 22, 31, 56));
    // Summer time in Berlin is UTC+2.
    Kernel::Ticks utc = clock.utc_now();
    EXPECT_EQ(text(utc), "2005-05-14 20:31:56");
    EXPECT_EQ(text(clock.to_local(utc)), "2005-05-14 22:31:56");
    // Running: a later reading is not earlier.
    EXPECT_GE(clock.utc_now(), utc);
    // The upper limit catches a clock that runs on from the wrong moment, while leaving room for a
    // slow host.
    EXPECT_LT(clock.utc_now() - utc, 5 * Kernel::ticks_per_second);
}

TEST(DeviceClock, FreezeAdvanceAndRun)
{
    DeviceClock clock;
    ASSERT_TRUE(clock.set_time_zone("UTC"));
    // Frozen before it is set, so that the exact comparisons below cannot be off by a second.
    clock.freeze();
    clock.set_local_time(civil(2005, 5, 14, 23, 59, 30));
    EXPECT_EQ(text(clock.utc_now()), "2005-05-14 23:59:30");
    EXPECT_EQ(text(clock.utc_now()), "2005-05-14 23:59:30") << "a frozen clock stands still";
    // Advancing works on a frozen clock too: 23:59:30 plus 45 seconds passes midnight into 15 May.
    clock.advance_seconds(45);
    EXPECT_EQ(text(clock.utc_now()), "2005-05-15 00:00:15");
    clock.run();
    EXPECT_FALSE(clock.is_frozen());
    // The clock resumes from where it stood, not from the host's time, so it is at most a few
    // seconds past 00:00:15.
    EXPECT_LT(clock.utc_now() - ticks(civil(2005, 5, 15, 0, 0, 15)), 5 * Kernel::ticks_per_second);
    clock.advance_seconds(-3600);
    EXPECT_LT(clock.utc_now() - ticks(civil(2005, 5, 14, 23, 0, 15)), 5 * Kernel::ticks_per_second);
}

TEST(DeviceClock, DaylightSavingChanges)
{
    if (!have_tz_database())
        GTEST_SKIP() << "no tz database on this host";
    DeviceClock clock;
    ASSERT_TRUE(clock.set_time_zone("Europe/Berlin"));
    struct Case {
        Kernel::CivilTime utc;
        char const* local;
    };
    // Both changes happen at 01:00 UTC. In March 00:59:59 is shown with one hour added and the
    // next second with two, so local time jumps from 01:59:59 to 03:00:00; in October it falls
    // from 02:59:59 back to 02:00:00.
    Case const cases[] = {
        { civil(2005, 1, 15, 12, 0, 0), "2005-01-15 13:00:00" },
        { civil(2005, 3, 27, 0, 59, 59), "2005-03-27 01:59:59" },
        { civil(2005, 3, 27, 1, 0, 0), "2005-03-27 03:00:00" },
        { civil(2005, 10, 30, 0, 59, 59), "2005-10-30 02:59:59" },
        { civil(2005, 10, 30, 1, 0, 0), "2005-10-30 02:00:00" },
        // Far past the file's transitions: its rule carries on.
        { civil(2080, 7, 1, 12, 0, 0), "2080-07-01 14:00:00" },
        { civil(2080, 12, 1, 12, 0, 0), "2080-12-01 13:00:00" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(text(clock.to_local(ticks(row.utc))), row.local) << text(ticks(row.utc));

    // Local to UTC: a skipped time lands after the gap, a repeated one is
    // the first occurrence.
    EXPECT_EQ(text(clock.to_utc(ticks(civil(2005, 3, 27, 2, 30, 0)))), "2005-03-27 01:30:00");
    // This 02:30 happens at 00:30 UTC and again at 01:30 UTC. The skipped one in March is
    // converted with the winter offset of one hour, and its 01:30 UTC is shown as 03:30.
    EXPECT_EQ(text(clock.to_utc(ticks(civil(2005, 10, 30, 2, 30, 0)))), "2005-10-30 00:30:00");

    // The zone can be replaced on a clock in use. South of the equator the seasons swap: January
    // has the larger offset, 11 hours against 10 in July.
    ASSERT_TRUE(clock.set_time_zone("Australia/Sydney"));
    EXPECT_EQ(text(clock.to_local(ticks(civil(2005, 1, 15, 0, 0, 0)))), "2005-01-15 11:00:00");
    EXPECT_EQ(text(clock.to_local(ticks(civil(2005, 7, 15, 0, 0, 0)))), "2005-07-15 10:00:00");
}

TEST(DeviceClock, UnknownOrUnsafeZoneNamesAreRefused)
{
    DeviceClock clock;
    // A zone name selects a file, so absolute paths and names with ".." are refused, even one that
    // would lead back to a real zone; "Europe" is a folder, not a zone.
    for (auto const* name :
        { "", "Nowhere/Special", "../../etc/passwd", "/etc/localtime", "Europe/../UTC", "Europe" })
        EXPECT_FALSE(clock.set_time_zone(name)) << name;
    // A refused name leaves the zone as it was.
    EXPECT_EQ(clock.time_zone_name(), "host");
}

TEST(TimeZone, PosixRules)
{
    struct Case {
        char const* rule;
        int64_t unix_seconds;
        // Seconds east of UTC, the opposite sign of the rule text: "CET-1" means 3600 and "EST5"
        // means -18000.
        int64_t offset;
    };
    // In the AEST rows summer time starts in October and ends in April, so it runs across the new
    // year and January must get 11 hours. The last row has a name in angle brackets and an offset
    // with minutes, 19800 seconds.
    Case const cases[] = {
        { "CET-1CEST,M3.5.0,M10.5.0/3", 1119571200 /* 2005-06-24 */, 7200 },
        { "CET-1CEST,M3.5.0,M10.5.0/3", 1104537600 /* 2005-01-01 */, 3600 },
        { "EST5EDT,M3.2.0,M11.1.0", 1119571200, -4 * 3600 },
        { "EST5EDT,M3.2.0,M11.1.0", 1104537600, -5 * 3600 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1104537600, 11 * 3600 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1119571200, 10 * 3600 },
        { "JST-9", 1119571200, 9 * 3600 },
        { "<+0530>-5:30", 1119571200, 5 * 3600 + 1800 },
    };
    for (auto const& row : cases) {
        auto rule = TimeZone::PosixRule::parse(row.rule);
        ASSERT_TRUE(rule) << row.rule;
        EXPECT_EQ(rule->offset_at(row.unix_seconds), row.offset) << row.rule;
    }
    for (auto const* bad :
        { "", "C", "CET", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0,M10.5.0/x" })
        EXPECT_FALSE(TimeZone::PosixRule::parse(bad)) << bad;
    // The right first bytes alone are not enough for a zone file to be accepted.
    EXPECT_FALSE(TimeZone::from_tzif("broken", "TZif2 not really"));
}

TEST(DeviceClock, TheKernelTimeCallsReadIt)
{
    DeviceClock clock;
    ASSERT_TRUE(clock.set_time_zone("UTC"));
    clock.freeze();
    clock.set_local_time(civil(2005, 5, 14, 22, 31, 56));
    Kernel::set_clock(&clock);
    SYSTEMTIME local {};
    GetLocalTime(&local);
    SYSTEMTIME utc {};
    GetSystemTime(&utc);
    // The kernel holds a pointer to a clock on this function's stack, so it is taken back as soon
    // as both times are read and before the checks.
    Kernel::set_clock(nullptr);
    EXPECT_EQ(local.wYear, 2005);
    EXPECT_EQ(local.wMonth, 5);
    EXPECT_EQ(local.wDay, 14);
    EXPECT_EQ(local.wHour, 22);
    EXPECT_EQ(local.wMinute, 31);
    // Days count from Sunday as 0, and 14 May 2005 was a Saturday.
    EXPECT_EQ(local.wDayOfWeek, 6);
    EXPECT_EQ(utc.wHour, 22);
}

}
