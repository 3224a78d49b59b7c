// The platform's one civil calendar: the proleptic Gregorian calendar's
// leap years, month lengths and days of the week, and the arithmetic between
// FILETIME ticks and civil date-times for years 1601 to 30827 as the API
// allows. The regional formatter, the notification store, the device's clock
// and the date-time picker all count days with it.
#pragma once

#include "Environment.h"

#include <optional>

namespace Kernel {

struct CivilTime {
    int year { 1601 };
    int month { 1 }; // 1..12
    int day { 1 }; // 1..31
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };
    int day_of_week { 1 }; // 0 = Sunday; output only
};

constexpr Ticks ticks_per_millisecond = 10000;
constexpr Ticks ticks_per_second = 10000000;
constexpr Ticks ticks_per_day = 86400 * ticks_per_second;

bool is_leap_year(int64_t year);
// 0 for a month outside 1..12.
int days_in_month(int64_t year, int month);
// 0 = Sunday ... 6 = Saturday, for any valid date of any year.
int day_of_week(int64_t year, int month, int day);
// Days from 1 January 1601 to the date (negative before it); the date's
// fields are not checked.
int64_t days_from_civil(int64_t year, int month, int day);
struct CivilDate {
    int64_t year { 1601 };
    int month { 1 };
    int day { 1 };
};
// The date `days` after 1 January 1601 (before it when negative).
CivilDate civil_from_days(int64_t days);
// 1 January 1970, the POSIX epoch, in those days.
constexpr int64_t unix_epoch_day = 134774;
// False for anything the calendar does not have (month 13, 29 February of
// a common year, 24:00, ...) or outside 1601..30827.
bool is_valid_civil_time(CivilTime const&);
// nullopt when the time is not valid.
std::optional<Ticks> ticks_from_civil(CivilTime const&);
// nullopt for negative ticks (before 1601).
std::optional<CivilTime> civil_from_ticks(Ticks);

}
