// Date and time pictures ("M/d/yyyy", "h:mm:ss tt", "dddd, d' de 'MMMM"):
// one formatter for GetDateFormatW, GetTimeFormatW and the date-time
// picker's custom formats. Besides the text it reports which characters of
// the output belong to which field, so the picker can highlight and step
// one field.
#pragma once

#include "Locale.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Nls {

struct CalendarDateTime {
    int year { 1601 };
    int month { 1 };
    int day { 1 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
};

// The range a SYSTEMTIME can hold: 1601 to 30827.
bool is_valid_date(int year, int month, int day);
bool is_valid_time(int hour, int minute, int second);

enum class PictureField : uint8_t {
    Era, // g, gg
    Year, // y (last digit), yy, yyyy
    Month, // M, MM, MMM (abbreviated name), MMMM (name)
    Day, // d, dd
    DayName, // ddd (abbreviated), dddd
    Hour12, // h, hh
    Hour24, // H, HH
    Minute, // m, mm
    Second, // s, ss
    TimeMarker, // t (first character of the designator), tt
};

// Which letters a picture treats as fields; the others are copied. The
// date calls know only date letters, the time calls only time letters, the
// picker both.
enum class PictureLetters : uint8_t {
    Date,
    Time,
    DateAndTime,
};

struct PictureToken {
    bool is_literal { true };
    std::u16string literal; // quotes resolved
    PictureField field { PictureField::Era };
    int letters { 0 }; // how often the letter was repeated (capped)
};

// Splits a picture into fields and literal runs (adjacent literals merged).
// 'text' is literal, '' is one quote, an unterminated quote runs to the end.
std::vector<PictureToken> parse_picture(std::u16string_view picture, PictureLetters);

struct TimeOptions {
    bool no_minutes_or_seconds { false };
    bool no_seconds { false };
    bool no_time_marker { false };
    bool force_24_hour { false };
};

struct FieldSpan {
    PictureField field;
    int letters;
    size_t start; // index into the formatted text
    size_t length; // may be 0 (an empty time marker)
};

struct FormattedPicture {
    std::u16string text;
    std::vector<FieldSpan> fields; // in output order
};

// Formats a valid date and time (the caller checks validity). Dropped time
// fields take the separator written before them with them ("h:mm:ss tt"
// without seconds is "h:mm tt").
FormattedPicture format_picture(
    std::u16string_view picture, CalendarDateTime const&, Locale const&, PictureLetters, TimeOptions = {});

}
