// Calendar rules of the recurring dues: the last day of a month, a day
// limited to its month, the months between two months, and the ordinal
// suffix of a day. Pure functions, no window involved.
#pragma once

#include <windows.h>

// 28 to 31, leap years by the Gregorian rule.
WORD lastDayOfMonth(WORD year, WORD month);

// The smaller of the day and the month's last day.
WORD dayLimitedToMonth(WORD day, WORD year, WORD month);

// Months from the starting month to the ending month (0 for the same month);
// the ending month is never before the starting one.
LONG monthsBetween(const SYSTEMTIME& start, const SYSTEMTIME& end);

// "st", "nd", "rd" or "th" for a day of month.
LPCWSTR daySuffix(WORD day);

// Moves a date one month on (after December to January of the next year),
// its day the series day limited to the new month.
void advanceOneMonth(SYSTEMTIME& date, WORD seriesDay);

// The nearest leap year not before the given year.
WORD leapYearFrom(WORD year);
