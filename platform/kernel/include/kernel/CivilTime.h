// Calendar arithmetic between FILETIME ticks and civil date-times in the
// proleptic Gregorian calendar, for years 1601 to 30827 as the API allows.
#pragma once

#include "Environment.h"

#include <optional>

namespace Kernel {

struct CivilTime {
    int year { 1601 };
    int month { 1 }; // 1..12
    int day { 1 };   // 1..31
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };
    int day_of_week { 1 }; // 0 = Sunday; output only
};

constexpr Ticks ticks_per_millisecond = 10000;
constexpr Ticks ticks_per_second = 10000000;
constexpr Ticks ticks_per_day = 86400 * ticks_per_second;

bool is_leap_year(int year);
int days_in_month(int year, int month);
// False for anything the calendar does not have (month 13, 29 February of
// a common year, 24:00, ...) or outside 1601..30827.
bool is_valid_civil_time(CivilTime const&);
// nullopt when the time is not valid.
std::optional<Ticks> ticks_from_civil(CivilTime const&);
// nullopt for negative ticks (before 1601).
std::optional<CivilTime> civil_from_ticks(Ticks);

}
