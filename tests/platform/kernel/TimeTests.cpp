// The time calls: SystemTimeToFileTime / FileTimeToSystemTime (validation,
// round trips, day of week, leap years, limits of the calendar), the device
// clock behind GetSystemTime / GetLocalTime, and CompareFileTime.
#include <gtest/gtest.h>
#include <windows.h>

#include <kernel/Environment.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Converts between calendar fields and 64-bit tick counts in both directions, then checks the
// clock calls that build on those conversions. The small helpers make the inputs: st fills a
// SYSTEMTIME, with the day of week last and 0 unless given, while ticks and filetime join and
// split the two halves of a FILETIME. The clock tests install a clock for the whole process
// through Kernel::set_clock, and their fixture takes it out again.
SYSTEMTIME st(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0, int dow = 0)
{
    // The day of week sits between month and day in SYSTEMTIME, so the order here differs from
    // that of the parameters.
    return { WORD(year), WORD(month), WORD(dow), WORD(day), WORD(hour), WORD(minute), WORD(second),
        WORD(ms) };
}

uint64_t ticks(FILETIME ft)
{
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
FILETIME filetime(uint64_t t)
{
    // The first member is the low half: 0x100000000 becomes low 0 and high 1.
    return { DWORD(t), DWORD(t >> 32) };
}

struct ConversionCase {
    char const* name;
    SYSTEMTIME in;
    uint64_t ticks; // expected FILETIME
    // Counted from Sunday as 0. It is kept apart from the input, whose own day of week stays 0.
    WORD day_of_week;
};

// FILETIME values are 100-ns ticks since 1601-01-01 00:00 UTC.
ConversionCase const valid_cases[] = {
    { "epoch", st(1601, 1, 1), 0, 1 }, // a Monday
    { "first millisecond", st(1601, 1, 1, 0, 0, 0, 1), 10000, 1 },
    { "unix epoch", st(1970, 1, 1), 116444736000000000ULL, 4 }, // a Thursday
    { "leap day 2000", st(2000, 2, 29, 12, 0, 0), 125962992000000000ULL, 2 },
    { "leap day 2024", st(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ULL, 4 },
    { "y2k38", st(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2 },
    { "last instant", st(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL, 5 },
};

TEST(SystemTimeToFileTime, ConvertsValidDates)
{
    for (auto const& c : valid_cases) {
        FILETIME ft {};
        ASSERT_TRUE(SystemTimeToFileTime(&c.in, &ft)) << c.name;
        EXPECT_EQ(ticks(ft), c.ticks) << c.name;
    }
}

TEST(FileTimeToSystemTime, ConvertsBackAndFillsDayOfWeek)
{
    for (auto const& c : valid_cases) {
        FILETIME ft = filetime(c.ticks);
        SYSTEMTIME out {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &out)) << c.name;
        // The input with its day of week filled in is the full expected result. A SYSTEMTIME is
        // eight WORDs without padding, so memcmp can compare it whole.
        SYSTEMTIME expected = c.in;
        expected.wDayOfWeek = c.day_of_week;
        EXPECT_EQ(0, memcmp(&out, &expected, sizeof out)) << c.name << ": " << out.wYear << "-" << out.wMonth
                                                          << "-" << out.wDay << " dow " << out.wDayOfWeek;
    }
}

TEST(SystemTimeToFileTime, IgnoresDayOfWeek)
{
    // 15 March 2024 is day 5. Giving 6 or 0 must yield the same ticks, and converting back must
    // restore 5.
    SYSTEMTIME wrong = st(2024, 3, 15, 10, 0, 0, 0, 6); // a Friday given as Saturday
    SYSTEMTIME unset = st(2024, 3, 15, 10, 0, 0, 0, 0);
    FILETIME a {}, b {};
    ASSERT_TRUE(SystemTimeToFileTime(&wrong, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&unset, &b));
    EXPECT_EQ(ticks(a), ticks(b));
    SYSTEMTIME back {};
    ASSERT_TRUE(FileTimeToSystemTime(&a, &back));
    EXPECT_EQ(back.wDayOfWeek, 5);
}

TEST(SystemTimeToFileTime, RejectsImpossibleDates)
{
    struct {
        char const* name;
        SYSTEMTIME in;
    } const cases[] = {
        { "month 0", st(2024, 0, 1) },
        { "month 13", st(2024, 13, 1) },
        { "day 0", st(2024, 1, 0) },
        { "31 April", st(2024, 4, 31) },
        { "29 February of a common year", st(2023, 2, 29) },
        { "29 February 1900 (not leap)", st(1900, 2, 29) },
        { "30 February of a leap year", st(2024, 2, 30) },
        { "hour 24", st(2024, 1, 1, 24) },
        { "minute 60", st(2024, 1, 1, 0, 60) },
        { "second 60", st(2024, 1, 1, 0, 0, 60) },
        { "millisecond 1000", st(2024, 1, 1, 0, 0, 0, 1000) },
        { "year 1600", st(1600, 12, 31, 23, 59, 59, 999) },
        { "year 30828", st(30828, 1, 1) },
        { "year 0", st(0, 1, 1) },
    };
    for (auto const& c : cases) {
        FILETIME ft { 0x12345678, 0x9ABC };
        // Cleared for each row, so a code left by the row before cannot pass the check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&c.in, &ft)) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    }
}

TEST(SystemTimeToFileTime, AcceptsLeapDaysOfLeapYearsOnly)
{
    // 1604 is the first leap year in range and 30824 the last; 2000 and 2400 are century years
    // that divide by 400.
    for (int year : { 1604, 1996, 2000, 2004, 2400, 30824 }) {
        SYSTEMTIME t = st(year, 2, 29);
        FILETIME ft {};
        EXPECT_TRUE(SystemTimeToFileTime(&t, &ft)) << year;
    }
    // 1700, 1800, 1900 and 2100 divide by 100 but not by 400. 30827 is the last accepted year and
    // a common one.
    for (int year : { 1700, 1800, 1900, 2100, 2023, 30827 }) {
        SYSTEMTIME t = st(year, 2, 29);
        FILETIME ft {};
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << year;
    }
}

TEST(FileTimeToSystemTime, RoundTripsEveryDayAcrossCenturies)
{
    // Each day from 1899 to 2101 at a time of day that changes with it.
    SYSTEMTIME start = st(1899, 1, 1);
    FILETIME ft {};
    ASSERT_TRUE(SystemTimeToFileTime(&start, &ft));
    uint64_t day0 = ticks(ft);
    int expected_dow = 0; // 1 January 1899 was a Sunday
    // 365 * 203 is 74095 days. Leap days are not counted in, so the walk ends in November 2101.
    for (int d = 0; d < 365 * 203; ++d) {
        // Day d is shifted by d seconds and d % 1000 milliseconds: day 1001 falls at 00:16:41.001.
        // The largest d is 74094, below the 86400 seconds of a day, so the shift never spills into
        // the next day and the weekday check holds. Whole milliseconds keep the round trip exact.
        uint64_t t = day0 + uint64_t(d) * 864000000000ULL + uint64_t(d % 86400) * 10000000ULL
            + uint64_t(d % 1000) * 10000ULL;
        FILETIME f = filetime(t);
        SYSTEMTIME s {};
        ASSERT_TRUE(FileTimeToSystemTime(&f, &s));
        ASSERT_EQ(s.wDayOfWeek, (expected_dow + d) % 7) << d;
        FILETIME again {};
        ASSERT_TRUE(SystemTimeToFileTime(&s, &again));
        ASSERT_EQ(ticks(again), t) << s.wYear << "-" << s.wMonth << "-" << s.wDay;
    }
}

TEST(FileTimeToSystemTime, DropsSubMillisecondTicks)
{
    // A millisecond is 10000 ticks, so 9999 is the largest remainder that must vanish instead of
    // rounding up to 1.
    FILETIME ft = filetime(116444736000000000ULL + 9999);
    SYSTEMTIME s {};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &s));
    EXPECT_EQ(s.wMilliseconds, 0);
    EXPECT_EQ(s.wYear, 1970);
}

TEST(FileTimeToSystemTime, RejectsValuesWithTheTopBitSet)
{
    // The second member is the high half, so this sets bit 63 and nothing else.
    FILETIME ft { 0, 0x80000000 };
    SYSTEMTIME s {};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &s));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CompareFileTime, OrdersAsUnsignedTicks)
{
    // c has a low half of 0 and a high half of 1, so comparing low halves first would wrongly put
    // it before b.
    FILETIME a = filetime(5), b = filetime(6), c = filetime(0x100000000ULL);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
    // The high word decides before the low one.
    EXPECT_EQ(CompareFileTime(&b, &c), -1);
}

// A clock tests set: a fixed UTC time and a fixed offset.
class FixedClock final : public Kernel::Clock {
public:
    FixedClock(Kernel::Ticks utc, Kernel::Ticks offset)
        : m_utc(utc)
        , m_offset(offset)
    {
    }
    Kernel::Ticks utc_now() const override { return m_utc; }
    // The same offset applies at any time of year, so the local results can be worked out by hand.
    Kernel::Ticks to_local(Kernel::Ticks utc) const override { return utc + m_offset; }

private:
    Kernel::Ticks m_utc;
    Kernel::Ticks m_offset;
};

class ClockTest : public testing::Test {
protected:
    // A test's clock is a local object, gone once the test body ends, so the pointer to it must
    // not stay installed for the next test. Null brings back the host clock.
    void TearDown() override { Kernel::set_clock(nullptr); }
};

TEST_F(ClockTest, SystemTimeIsUtcAndLocalTimeHasTheZone)
{
    // 2024-12-31 23:30 UTC in a zone two hours ahead is already next year.
    SYSTEMTIME utc = st(2024, 12, 31, 23, 30);
    FILETIME ft {};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    // Two hours are 72000000000 ticks of 100 ns.
    FixedClock clock(Kernel::Ticks(ticks(ft)), 2 * 3600 * 10000000LL);
    Kernel::set_clock(&clock);

    SYSTEMTIME s {};
    GetSystemTime(&s);
    EXPECT_EQ(s.wYear, 2024);
    EXPECT_EQ(s.wHour, 23);
    EXPECT_EQ(s.wDayOfWeek, 2);
    // 23:30 plus two hours is 01:30 on 1 January 2025, so year, month, day and day of week must
    // change together.
    GetLocalTime(&s);
    EXPECT_EQ(s.wYear, 2025);
    EXPECT_EQ(s.wMonth, 1);
    EXPECT_EQ(s.wDay, 1);
    EXPECT_EQ(s.wHour, 1);
    EXPECT_EQ(s.wMinute, 30);
    EXPECT_EQ(s.wDayOfWeek, 3);

    FILETIME local {}, back {};
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    EXPECT_EQ(ticks(local) - ticks(ft), 2 * 3600 * 10000000ULL);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(ticks(back), ticks(ft));
}

// The host clock applies the host's zone (TZ), with its summer time.
TEST_F(ClockTest, HostClockFollowsTheHostZone)
{
    char const* saved = getenv("TZ");
    // Copied because the setenv below may invalidate the pointer from getenv.
    std::string old = saved ? saved : "";
    // In this notation -1 means one hour ahead of UTC. Summer time runs from the last Sunday of
    // March to the last Sunday of October. Writing the rule out avoids relying on the host's zone
    // files.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // Makes the C library take up the changed TZ; the same is needed after it is restored below.
    tzset();
    Kernel::set_clock(nullptr);
    auto const& clock = Kernel::clock();
    auto at = [](SYSTEMTIME t) {
        FILETIME ft {};
        SystemTimeToFileTime(&t, &ft);
        return Kernel::Ticks(ticks(ft));
    };
    Kernel::Ticks hour = 3600 * 10000000LL;
    Kernel::Ticks winter = at(st(2024, 1, 15, 12));
    Kernel::Ticks summer = at(st(2024, 7, 15, 12));
    // A date before the Unix epoch is a negative time_t, and it must still get the winter offset.
    Kernel::Ticks before_1970 = at(st(1965, 1, 15, 12));
    EXPECT_EQ(clock.to_local(winter) - winter, hour);
    EXPECT_EQ(clock.to_local(summer) - summer, 2 * hour);
    EXPECT_EQ(clock.to_local(before_1970) - before_1970, hour);

    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // And the clock reads the host's time.
    SYSTEMTIME now {};
    time_t t = time(nullptr);
    tm utc {};
    gmtime_r(&t, &utc);
    GetSystemTime(&now);
    EXPECT_EQ(now.wYear, utc.tm_year + 1900);
}

TEST(TickCount, MovesForwardWithSleep)
{
    DWORD start = GetTickCount();
    Sleep(20);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    DWORD elapsed = GetTickCount() - start;
    // One millisecond less than the sleep is allowed, as each reading is cut to whole
    // milliseconds.
    EXPECT_GE(elapsed, 19u);
}

}
