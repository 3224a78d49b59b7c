// The calendar rules behind the monthly and yearly series: month lengths,
// days limited to their month, month counts, day suffixes and the stepping
// of a monthly series' dates.
#include <gtest/gtest.h>

#include <vector>

#include "SeriesDates.h"

namespace {

// Fields not set here, wDayOfWeek and the time among them, stay zero, so a result can depend only
// on the year, month and day given.
SYSTEMTIME date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME value {};
    value.wYear = year;
    value.wMonth = month;
    value.wDay = day;
    return value;
}

TEST(SeriesDates, LastDayOfEveryMonthFollowsTheGregorianRule)
{
    struct Case {
        WORD year, month, last;
    } cases[] = {
        { 2005, 1, 31 },
        { 2005, 2, 28 },
        { 2005, 3, 31 },
        { 2005, 4, 30 },
        { 2005, 5, 31 },
        { 2005, 6, 30 },
        { 2005, 7, 31 },
        { 2005, 8, 31 },
        { 2005, 9, 30 },
        { 2005, 10, 31 },
        { 2005, 11, 30 },
        { 2005, 12, 31 },
        { 2004, 2, 29 },
        { 1900, 2, 28 },
        { 2000, 2, 29 },
        { 2100, 2, 28 },
        { 2400, 2, 29 },
    };
    // 1900 and 2100 divide by 100 but not by 400, so February keeps 28 days; 2000 and 2400 divide
    // by 400 and get 29. A plain every-fourth-year rule would pass for 2004 and fail for 1900.
    for (const Case& c : cases)
        EXPECT_EQ(lastDayOfMonth(c.year, c.month), c.last) << c.year << "-" << c.month;
}

TEST(SeriesDates, DayIsLimitedToItsMonth)
{
    EXPECT_EQ(dayLimitedToMonth(31, 2005, 4), 30);
    EXPECT_EQ(dayLimitedToMonth(31, 2005, 2), 28);
    EXPECT_EQ(dayLimitedToMonth(30, 2008, 2), 29);
    // A day that already fits comes back unchanged; the month's length is only an upper limit.
    EXPECT_EQ(dayLimitedToMonth(15, 2005, 2), 15);
    EXPECT_EQ(dayLimitedToMonth(31, 2005, 12), 31);
}

TEST(SeriesDates, MonthsBetweenCountsAcrossYears)
{
    EXPECT_EQ(monthsBetween(date(2005, 5, 1), date(2005, 5, 20)), 0);
    EXPECT_EQ(monthsBetween(date(2005, 1, 1), date(2005, 5, 1)), 4);
    // The month number falls from 11 to 2 here, so the year has to count as twelve months: 12 + 2
    // - 11 = 3.
    EXPECT_EQ(monthsBetween(date(2005, 11, 1), date(2006, 2, 1)), 3);
    EXPECT_EQ(monthsBetween(date(2005, 12, 1), date(2006, 1, 1)), 1);
    EXPECT_EQ(monthsBetween(date(2005, 3, 1), date(2008, 3, 1)), 36);
    EXPECT_EQ(monthsBetween(date(2005, 6, 1), date(2007, 2, 1)), 20);
}

TEST(SeriesDates, DaySuffixes)
{
    struct Case {
        WORD day;
        const char16_t* suffix;
    } cases[] = {
        { 1, u"st" },
        { 2, u"nd" },
        { 3, u"rd" },
        { 4, u"th" },
        { 10, u"th" },
        { 11, u"th" },
        { 12, u"th" },
        { 13, u"th" },
        { 14, u"th" },
        { 20, u"th" },
        { 21, u"st" },
        { 22, u"nd" },
        { 23, u"rd" },
        { 24, u"th" },
        { 30, u"th" },
        { 31, u"st" },
    };
    // Both sides become strings so that their characters are compared; bare char16_t pointers
    // would be compared by address.
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(daySuffix(c.day)), std::u16string(c.suffix)) << c.day;
}

// Takes `first` by value, so stepping it leaves the caller's date alone. The day is stored before
// each step, which makes the start date the first entry.
std::vector<WORD> monthlyDays(SYSTEMTIME first, WORD seriesDay, int members)
{
    std::vector<WORD> days;
    for (int i = 0; i < members; ++i) {
        days.push_back(first.wDay);
        advanceOneMonth(first, seriesDay);
    }
    return days;
}

TEST(SeriesDates, MonthlyStepsKeepTheSeriesDay)
{
    // The series day is passed to each step because the date itself loses it: after 28 February
    // only the 31 kept apart can bring back 31 March.
    EXPECT_EQ(monthlyDays(date(2005, 1, 31), 31, 5), (std::vector<WORD> { 31, 28, 31, 30, 31 }));
    EXPECT_EQ(monthlyDays(date(2008, 1, 31), 31, 5), (std::vector<WORD> { 31, 29, 31, 30, 31 }));
    EXPECT_EQ(monthlyDays(date(2005, 1, 30), 30, 3), (std::vector<WORD> { 30, 28, 30 }));
    EXPECT_EQ(monthlyDays(date(2005, 1, 29), 29, 3), (std::vector<WORD> { 29, 28, 29 }));
}

TEST(SeriesDates, MonthlyStepTurnsTheYearAfterDecember)
{
    SYSTEMTIME d = date(2005, 11, 15);
    advanceOneMonth(d, 15);
    EXPECT_EQ(d.wMonth, 12);
    advanceOneMonth(d, 15);
    EXPECT_EQ(d.wYear, 2006);
    EXPECT_EQ(d.wMonth, 1);
    EXPECT_EQ(d.wDay, 15);
}

TEST(SeriesDates, LeapYearFrom)
{
    EXPECT_EQ(leapYearFrom(2008), 2008);
    EXPECT_EQ(leapYearFrom(2005), 2008);
    // 2100 is not a leap year, so the search from 2097 has to pass it and go on to 2104.
    EXPECT_EQ(leapYearFrom(2097), 2104);
    EXPECT_EQ(leapYearFrom(1999), 2000);
}

}
