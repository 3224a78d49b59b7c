// Calendar arithmetic: days since 1601-01-01 from a civil date and back,
// counting in 400-year eras of 146,097 days.
#include "CivilTime.h"

#include <cstdint>

namespace Kernel {

bool is_leap_year(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int64_t year, int month)
{
    static constexpr int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

bool is_valid_civil_time(CivilTime const& t)
{
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1
        && t.day <= days_in_month(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0
        && t.minute <= 59 && t.second >= 0 && t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
}

// Days from 1601-01-01 to the given date. Years are counted from March so
// that the leap day is the last day of its year, and eras from 1600-03-01 so
// that each era ends with the leap day of a year divisible by 400.
static constexpr int64_t days_from_1600_03_01_to_1601_01_01 = 306;

int64_t days_from_civil(int64_t year, int month, int day)
{
    int64_t y = year - 1600 - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t year_of_era = y - era * 400;
    int64_t shifted_month = month > 2 ? month - 3 : month + 9;
    int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - days_from_1600_03_01_to_1601_01_01;
}

int day_of_week(int64_t year, int month, int day)
{
    // 1 January 1601 was a Monday.
    int64_t days = days_from_civil(year, month, day);
    return int(((days + 1) % 7 + 7) % 7);
}

std::optional<Ticks> ticks_from_civil(CivilTime const& t)
{
    if (!is_valid_civil_time(t))
        return std::nullopt;
    int64_t days = days_from_civil(t.year, t.month, t.day);
    int64_t ms_of_day = ((int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    return days * ticks_per_day + ms_of_day * ticks_per_millisecond;
}

CivilDate civil_from_days(int64_t days)
{
    int64_t from_march = days + days_from_1600_03_01_to_1601_01_01;
    int64_t era = (from_march >= 0 ? from_march : from_march - 146096) / 146097;
    int64_t day_of_era = from_march - era * 146097;
    int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t shifted_month = (5 * day_of_year + 2) / 153;
    CivilDate date;
    date.day = int(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    date.month = int(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    date.year = 1600 + year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

std::optional<CivilTime> civil_from_ticks(Ticks ticks)
{
    if (ticks < 0)
        return std::nullopt;
    // Unsigned, so that every division by a constant is a multiplication;
    // the time of day fits 32 bits. A list walk converts one time per record.
    uint64_t const all = uint64_t(ticks);
    uint64_t const days = all / uint64_t(ticks_per_day);
    uint32_t const ms_of_day
        = uint32_t((all - days * uint64_t(ticks_per_day)) / uint64_t(ticks_per_millisecond));

    CivilTime t;
    // 1 January 1601 was a Monday.
    t.day_of_week = int((days + 1) % 7);
    // A walk in date order converts the same day many times in a row.
    thread_local uint64_t last_days = UINT64_MAX;
    thread_local CivilDate last_date;
    if (days != last_days) {
        last_date = civil_from_days(int64_t(days));
        last_days = days;
    }
    CivilDate const& date = last_date;
    t.year = int(date.year);
    t.month = date.month;
    t.day = date.day;

    uint32_t const seconds = ms_of_day / 1000;
    uint32_t const minutes = seconds / 60;
    uint32_t const hours = minutes / 60;
    t.millisecond = int(ms_of_day - seconds * 1000);
    t.second = int(seconds - minutes * 60);
    t.minute = int(minutes - hours * 60);
    t.hour = int(hours);
    return t;
}

}
