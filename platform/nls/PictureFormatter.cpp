// Picture parsing and formatting for dates and times.
#include "PictureFormatter.h"

#include <kernel/CivilTime.h>

#include <winnls.h>

#include <algorithm>
#include <optional>

namespace Nls {

bool is_valid_date(int year, int month, int day)
{
    // The month test must stand before days_in_month, since && then keeps that function from being
    // asked about a month outside 1 to 12.
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1
        && day <= Kernel::days_in_month(year, month);
}

bool is_valid_time(int hour, int minute, int second)
{
    // Second 60 is refused, so leap seconds cannot be formatted.
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

namespace {

    // What a run of one picture letter means: the field it prints, the longest run that makes a
    // difference, and whether it belongs to dates or to times.
    struct LetterInfo {
        PictureField field;
        int max_letters;
        bool is_date;
    };

    // The run length matters only for 'd', where one or two letters are the day number and three
    // or more the day's name. Case counts: M is the month and m the minute, H the 24-hour and h
    // the 12-hour form.
    std::optional<LetterInfo> letter_info(char16_t c, int count)
    {
        switch (c) {
        case u'g':
            return LetterInfo { PictureField::Era, 2, true };
        case u'y':
            return LetterInfo { PictureField::Year, 4, true };
        case u'M':
            return LetterInfo { PictureField::Month, 4, true };
        case u'd':
            return LetterInfo { count >= 3 ? PictureField::DayName : PictureField::Day, 4, true };
        case u'h':
            return LetterInfo { PictureField::Hour12, 2, false };
        case u'H':
            return LetterInfo { PictureField::Hour24, 2, false };
        case u'm':
            return LetterInfo { PictureField::Minute, 2, false };
        case u's':
            return LetterInfo { PictureField::Second, 2, false };
        case u't':
            return LetterInfo { PictureField::TimeMarker, 2, false };
        default:
            return std::nullopt;
        }
    }

    bool letters_apply(LetterInfo const& info, PictureLetters letters)
    {
        switch (letters) {
        case PictureLetters::Date:
            return info.is_date;
        case PictureLetters::Time:
            return !info.is_date;
        case PictureLetters::DateAndTime:
            return true;
        }
        return false;
    }

    void append_literal(std::vector<PictureToken>& tokens, std::u16string_view text)
    {
        if (text.empty())
            return;
        // Neighbouring literals are merged, so the text between two fields is one token.
        // format_picture depends on this when it drops a field with its separator: only one
        // adjacent token has to go.
        if (!tokens.empty() && tokens.back().is_literal)
            tokens.back().literal += text;
        else
            tokens.push_back(PictureToken { true, std::u16string(text), PictureField::Era, 0 });
    }

    std::u16string two_digits(int value)
    {
        std::u16string text;
        // Pads to at least two digits: 7 gives "07". Larger values are not cut, so the year case
        // takes the remainder by 100 before calling this.
        if (value < 10)
            text.push_back(u'0');
        for (char c : std::to_string(value))
            text.push_back(static_cast<char16_t>(c));
        return text;
    }

    std::u16string digits(int value)
    {
        std::u16string text;
        for (char c : std::to_string(value))
            text.push_back(static_cast<char16_t>(c));
        return text;
    }

}

std::vector<PictureToken> parse_picture(std::u16string_view picture, PictureLetters letters)
{
    std::vector<PictureToken> tokens;
    size_t i = 0;
    while (i < picture.size()) {
        char16_t c = picture[i];
        if (c == u'\'') {
            size_t j = i + 1;
            // A doubled quote outside quoted text stands for one quote character. It is tested
            // first, as it would otherwise read as an empty quoted text and vanish.
            if (j < picture.size() && picture[j] == u'\'') {
                append_literal(tokens, u"'");
                i = j + 1;
                continue;
            }
            std::u16string text;
            // Collects text up to the closing quote, and letters inside it are never read as
            // fields. A doubled quote inside adds one quote and goes on, so 'o''clock' yields
            // o'clock.
            while (j < picture.size()) {
                if (picture[j] == u'\'') {
                    if (j + 1 < picture.size() && picture[j + 1] == u'\'') {
                        text.push_back(u'\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.push_back(picture[j++]);
            }
            append_literal(tokens, text);
            // Steps over the closing quote. If there is none, the rest of the picture has been
            // taken as literal text and j is already at the end.
            i = j < picture.size() ? j + 1 : j;
            continue;
        }
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        auto info = letter_info(c, static_cast<int>(run));
        // Only one character is consumed, although the run was counted. The remaining ones come
        // round again and append_literal joins them into the same token.
        if (!info || !letters_apply(*info, letters)) {
            append_literal(tokens, picture.substr(i, 1));
            ++i;
            continue;
        }
        PictureToken token;
        token.is_literal = false;
        token.field = info->field;
        // The length is capped, but the whole run is consumed below, so "MMMMM" is one full month
        // name rather than a name followed by a month number.
        token.letters = std::min(static_cast<int>(run), info->max_letters);
        // "yyy" is the full year as "yyyy" is.
        if (token.field == PictureField::Year && token.letters == 3)
            token.letters = 4;
        tokens.push_back(std::move(token));
        i += run;
    }
    return tokens;
}

FormattedPicture format_picture(std::u16string_view picture, CalendarDateTime const& when,
    Locale const& locale, PictureLetters letters, TimeOptions options)
{
    auto tokens = parse_picture(picture, letters);

    // Changes the field but keeps the letter count, so "hh" becomes "HH". The time marker is a
    // separate token and stays unless its own option drops it.
    if (options.force_24_hour) {
        for (auto& token : tokens) {
            if (!token.is_literal && token.field == PictureField::Hour12)
                token.field = PictureField::Hour24;
        }
    }

    // Drop the fields the options leave out, each with the separator before
    // it (or after it when it leads the picture).
    std::vector<bool> dropped(tokens.size(), false);
    // Tokens are marked rather than erased, so the neighbour indexes stay valid. "h:mm:ss tt"
    // without seconds loses "ss" and the colon before it, leaving "h:mm tt"; without minutes and
    // seconds it becomes "h tt".
    for (size_t i = 0; i < tokens.size(); ++i) {
        auto const& token = tokens[i];
        if (token.is_literal)
            continue;
        bool drop
            = (token.field == PictureField::Second && (options.no_seconds || options.no_minutes_or_seconds))
            || (token.field == PictureField::Minute && options.no_minutes_or_seconds)
            || (token.field == PictureField::TimeMarker && options.no_time_marker);
        if (!drop)
            continue;
        dropped[i] = true;
        // The separator after the field goes only when no literal stands before it: "tt h:mm"
        // without the marker loses the blank too and starts with the hour.
        if (i > 0 && tokens[i - 1].is_literal)
            dropped[i - 1] = true;
        else if (i + 1 < tokens.size() && tokens[i + 1].is_literal)
            dropped[i + 1] = true;
    }

    // The full month name takes its genitive form when a day number appears anywhere in the
    // picture, before or after the month: "d MMMM" does, "MMMM yyyy" does not. A day name alone
    // does not count.
    bool genitive = std::any_of(tokens.begin(), tokens.end(),
        [](PictureToken const& token) { return !token.is_literal && token.field == PictureField::Day; });

    FormattedPicture result;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (dropped[i])
            continue;
        auto const& token = tokens[i];
        if (token.is_literal) {
            result.text += token.literal;
            continue;
        }
        std::u16string text;
        switch (token.field) {
        case PictureField::Era:
            text = locale.era_name();
            break;
        case PictureField::Year:
            // For 2007, y gives 7, yy gives 07 and yyyy gives 2007. The parser has already turned
            // three letters into four.
            if (token.letters == 1)
                text = digits(when.year % 10);
            else if (token.letters == 2)
                text = two_digits(when.year % 100);
            else
                text = digits(when.year);
            break;
        case PictureField::Month:
            if (token.letters == 1)
                text = digits(when.month);
            else if (token.letters == 2)
                text = two_digits(when.month);
            else if (token.letters == 3)
                text = locale.abbreviated_month_name(when.month);
            else
                text = locale.month_name(when.month, genitive);
            break;
        case PictureField::Day:
            text = token.letters == 1 ? digits(when.day) : two_digits(when.day);
            break;
        case PictureField::DayName: {
            // Worked out from the date itself, so the name agrees with the printed day even if the
            // caller's SYSTEMTIME held another weekday.
            int weekday = Kernel::day_of_week(when.year, when.month, when.day);
            text = token.letters == 3 ? locale.abbreviated_day_name(weekday) : locale.day_name(weekday);
            break;
        }
        case PictureField::Hour12: {
            // Hours 0 and 12 both show as 12, and 13 shows as 1; only the time marker tells the
            // halves of the day apart.
            int hour = when.hour % 12 == 0 ? 12 : when.hour % 12;
            text = token.letters == 1 ? digits(hour) : two_digits(hour);
            break;
        }
        case PictureField::Hour24:
            text = token.letters == 1 ? digits(when.hour) : two_digits(when.hour);
            break;
        case PictureField::Minute:
            text = token.letters == 1 ? digits(when.minute) : two_digits(when.minute);
            break;
        case PictureField::Second:
            text = token.letters == 1 ? digits(when.second) : two_digits(when.second);
            break;
        case PictureField::TimeMarker: {
            // Noon, hour 12, already takes the second designator. A single t prints just the first
            // UTF-16 unit of the text, and an empty designator prints nothing.
            auto const& designator = *locale.value(when.hour < 12 ? LOCALE_S1159 : LOCALE_S2359);
            text = token.letters == 1 ? designator.substr(0, designator.empty() ? 0 : 1) : designator;
            break;
        }
        }
        // Must run before the text is appended, because the current length of the result is the
        // field's start. For "h:mm" at 9:05 the spans start at 0 and 2 with lengths 1 and 2;
        // literals get no span.
        result.fields.push_back(FieldSpan { token.field, token.letters, result.text.size(), text.size() });
        result.text += text;
    }
    return result;
}

}
