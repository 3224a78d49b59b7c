// The kernel's civil calendar: leap years, month lengths, days of the week
// and day counts, which the regional formatter, the notification store, the
// device's clock and the date-time picker all rely on.
#include <kernel/CivilTime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

struct MonthCase {
    char const* name;
    int year;
    int month;
    int days;
};

// Gregorian rule: every fourth year, but not centuries unless divisible by 400.
constexpr MonthCase month_cases[] = {
    { "common February", 2005, 2, 28 },
    { "leap February", 2004, 2, 29 },
    { "century February", 1900, 2, 28 },
    { "fourth century February", 2000, 2, 29 },
    { "December", 2005, 12, 31 },
    { "April", 2005, 4, 30 },
    { "month 0", 2005, 0, 0 },
    { "month 13", 2005, 13, 0 },
};

}

TEST(CivilCalendar, DaysInMonthFollowTheGregorianRule)
{
    for (auto const& c : month_cases)
        EXPECT_EQ(Kernel::days_in_month(c.year, c.month), c.days) << c.name;
}

TEST(CivilCalendar, LeapYearsAndKnownWeekdays)
{
    EXPECT_TRUE(Kernel::is_leap_year(2000));
    EXPECT_FALSE(Kernel::is_leap_year(1900));
    EXPECT_TRUE(Kernel::is_leap_year(2004));
    EXPECT_EQ(Kernel::day_of_week(2005, 5, 14), 6);
    EXPECT_EQ(Kernel::day_of_week(1970, 1, 1), 4);
    EXPECT_EQ(Kernel::day_of_week(1601, 1, 1), 1);
    EXPECT_EQ(Kernel::day_of_week(1600, 12, 31), 0);
    EXPECT_EQ(Kernel::day_of_week(30827, 12, 31), 5);
}

TEST(CivilCalendar, DayCountsMatchTheTickArithmetic)
{
    EXPECT_EQ(Kernel::days_from_civil(1601, 1, 1), 0);
    EXPECT_EQ(Kernel::days_from_civil(1970, 1, 1), Kernel::unix_epoch_day);
    EXPECT_EQ(Kernel::days_from_civil(1600, 12, 31), -1);
    // Every day from 1999 to 2101 counts one more than the day before, and
    // its weekday and count agree with the ticks the time calls use.
    int64_t previous = Kernel::days_from_civil(1998, 12, 31);
    for (int year = 1999; year <= 2101; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= Kernel::days_in_month(year, month); ++day) {
                int64_t days = Kernel::days_from_civil(year, month, day);
                ASSERT_EQ(days, previous + 1) << year << "-" << month << "-" << day;
                previous = days;
                auto ticks = Kernel::ticks_from_civil({ year, month, day });
                ASSERT_TRUE(ticks);
                ASSERT_EQ(*ticks / Kernel::ticks_per_day, days);
                auto back = Kernel::civil_from_ticks(*ticks);
                ASSERT_TRUE(back);
                ASSERT_EQ(back->day_of_week, Kernel::day_of_week(year, month, day));
            }
        }
    }
}

// Tick counts across the whole range a FILETIME can hold convert as the
// standard library's proleptic Gregorian calendar says: days at a time of
// day that moves through every hour, minute, second and millisecond, both
// ends of each day, and the last representable tick.
TEST(CivilCalendar, TicksConvertAsTheStandardCalendarSays)
{
    using namespace std::chrono;
    constexpr int64_t days_from_1601_to_1970 = 134774;
    auto expect_as_standard = [](int64_t ticks) {
        int64_t days = ticks / Kernel::ticks_per_day;
        int64_t ms = ticks % Kernel::ticks_per_day / Kernel::ticks_per_millisecond;
        year_month_day date { sys_days { std::chrono::days { days - days_from_1601_to_1970 } } };
        hh_mm_ss<milliseconds> time { milliseconds { ms } };
        auto civil = Kernel::civil_from_ticks(ticks);
        ASSERT_TRUE(civil) << ticks;
        ASSERT_EQ(civil->year, int(date.year())) << ticks;
        ASSERT_EQ(civil->month, int(unsigned(date.month()))) << ticks;
        ASSERT_EQ(civil->day, int(unsigned(date.day()))) << ticks;
        ASSERT_EQ(civil->day_of_week, int(weekday(date).c_encoding())) << ticks;
        ASSERT_EQ(civil->hour, int(time.hours().count())) << ticks;
        ASSERT_EQ(civil->minute, int(time.minutes().count())) << ticks;
        ASSERT_EQ(civil->second, int(time.seconds().count())) << ticks;
        ASSERT_EQ(civil->millisecond, int(time.subseconds().count())) << ticks;
    };
    int64_t const last_day = INT64_MAX / Kernel::ticks_per_day;
    uint32_t spread = 12345;
    // Every day of the first two 400-year eras, then every 97th day (which
    // lands on every day of the month and every weekday) to the end.
    constexpr int64_t two_eras = 2 * 146097;
    for (int64_t day = 0; day <= last_day; day += day < two_eras ? 1 : 97) {
        int64_t start = day * Kernel::ticks_per_day;
        spread = spread * 1664525u + 1013904223u;
        int64_t within
            = int64_t(spread % uint32_t(86400000)) * Kernel::ticks_per_millisecond + spread % 10000;
        for (int64_t offset : { int64_t(0), within, Kernel::ticks_per_day - 1 }) {
            if (start > INT64_MAX - offset)
                continue; // past the last tick
            expect_as_standard(start + offset);
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
    expect_as_standard(INT64_MAX);
    EXPECT_FALSE(Kernel::civil_from_ticks(-1));
}
