// Calendar rules of the recurring dues.
#include "SeriesDates.h"

// Does the month arithmetic of the series on plain date numbers and keeps no state. The leap-year
// test decides the length of February, that length limits a day to its month, and advanceOneMonth
// relies on this limit for its new day.
static bool isLeapYear(WORD year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

WORD lastDayOfMonth(WORD year, WORD month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

WORD dayLimitedToMonth(WORD day, WORD year, WORD month)
{
    WORD last = lastDayOfMonth(year, month);
    return day < last ? day : last;
}

LONG monthsBetween(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    // Rest of the first year, whole years between, then months of the last year: November 2024 to
    // February 2025 gives 1 + 0 + 2 = 3.
    if (end.wYear > start.wYear)
        return (12 - start.wMonth) + 12 * (end.wYear - start.wYear - 1) + end.wMonth;
    return (LONG)end.wMonth - (LONG)start.wMonth;
}

LPCWSTR daySuffix(WORD day)
{
    // These three break the last-digit rule: 12 would otherwise become "12nd", while 22 rightly
    // does.
    if (day >= 11 && day <= 13)
        return TEXT("th");
    switch (day % 10) {
    case 1:
        return TEXT("st");
    case 2:
        return TEXT("nd");
    case 3:
        return TEXT("rd");
    default:
        return TEXT("th");
    }
}

void advanceOneMonth(SYSTEMTIME& date, WORD seriesDay)
{
    if (date.wMonth == 12) {
        date.wMonth = 1;
        date.wYear++;
    } else {
        date.wMonth++;
    }
    // Runs after month and year have moved, since both decide the limit. Starting from seriesDay
    // rather than date.wDay lets day 31 return in March after a February cut to 28 or 29.
    date.wDay = dayLimitedToMonth(seriesDay, date.wYear, date.wMonth);
}

WORD leapYearFrom(WORD year)
{
    while (!isLeapYear(year))
        year++;
    return year;
}
