// The date-time picker's fields and value: see DateTimeFields.h.
#include "DateTimeFields.h"

#include <kernel/CivilTime.h>

#include <winnls.h>

#include <algorithm>
#include <optional>

namespace Controls {

// Holds a picker's date and time and edits it one field at a time. set_format() turns the picture
// into a list of editable fields, and m_current indexes that list, or is -1 when it is empty.
// Digits gather in m_typed; complete_entry() turns them into a number, and apply_entry() checks it
// and writes it to m_value. Moving to another field or stepping completes the entry first, while a
// new format, an accepted set_value() or add_days() drops it. New months and years go through
// set_month_keeping_day(), so that the day stays inside its month.
static constexpr int first_year = 1601;
static constexpr int last_year = 9999;

// render() and current_span() must skip the same spans that set_format() leaves out, since
// m_current counts editable fields only; this test keeps the three in step.
static bool is_editable(PictureField field)
{
    return field != PictureField::Era && field != PictureField::DayName;
}

static bool same(CalendarDateTime const& a, CalendarDateTime const& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour
        && a.minute == b.minute && a.second == b.second;
}

DateTimeFields::DateTimeFields()
{
    m_value = { 2000, 1, 1, 0, 0, 0 };
}

void DateTimeFields::set_format(std::u16string picture)
{
    m_format = std::move(picture);
    m_fields.clear();
    for (auto const& token : Nls::parse_picture(m_format, Nls::PictureLetters::DateAndTime)) {
        if (!token.is_literal && is_editable(token.field))
            m_fields.push_back({ token.field, token.letters });
    }
    m_current = m_fields.empty() ? -1 : 0;
    m_typed.clear();
}

bool DateTimeFields::set_value(CalendarDateTime value)
{
    // The checks come before any change, so a refused value also leaves the pending entry and the
    // remembered day alone.
    if (value.year < first_year || value.year > last_year
        || !Nls::is_valid_date(value.year, value.month, value.day)
        || !Nls::is_valid_time(value.hour, value.minute, value.second))
        return false;
    m_value = value;
    m_typed.clear();
    m_wanted_day = 0;
    return true;
}

Nls::FormattedPicture DateTimeFields::render(Nls::Locale const& locale) const
{
    // A time marker with empty designators would be a field nobody sees
    // (22:30 and 10:30 drawn alike); the picker shows the English ones.
    std::optional<Nls::Locale> with_markers;
    if (shows(PictureField::TimeMarker)) {
        auto const* am = locale.value(LOCALE_S1159);
        auto const* pm = locale.value(LOCALE_S2359);
        // One empty designator is enough to replace both, so a locale's own text is never mixed
        // with the English pair.
        if ((am && am->empty()) || (pm && pm->empty())) {
            with_markers.emplace(locale);
            with_markers->set_value(LOCALE_S1159, u"AM");
            with_markers->set_value(LOCALE_S2359, u"PM");
        }
    }
    auto formatted = Nls::format_picture(
        m_format, m_value, with_markers ? *with_markers : locale, Nls::PictureLetters::DateAndTime);
    if (m_typed.empty() || m_current < 0)
        return formatted;
    // The pending entry stands in for its field's text.
    int seen = 0;
    for (size_t i = 0; i < formatted.fields.size(); ++i) {
        auto& span = formatted.fields[i];
        if (!is_editable(span.field) || seen++ != m_current)
            continue;
        // For 01/15/24 with 3 pending in the day, the text becomes 01/3/24: growth is -1 and the
        // year's start moves from 6 to 5. The arithmetic is signed because the entry may be
        // shorter than the text it replaces.
        formatted.text.replace(span.start, span.length, m_typed);
        ptrdiff_t growth = ptrdiff_t(m_typed.size()) - ptrdiff_t(span.length);
        span.length = m_typed.size();
        for (size_t j = i + 1; j < formatted.fields.size(); ++j)
            formatted.fields[j].start = size_t(ptrdiff_t(formatted.fields[j].start) + growth);
        break;
    }
    return formatted;
}

std::optional<PictureField> DateTimeFields::current_field() const
{
    if (m_current < 0)
        return std::nullopt;
    return m_fields[static_cast<size_t>(m_current)].kind;
}

Nls::FieldSpan const* DateTimeFields::current_span(Nls::FormattedPicture const& rendered) const
{
    // Counts as render() does. With m_current at -1 nothing matches and the result is null. The
    // pointer leads into `rendered` and is good only as long as that is.
    int seen = 0;
    for (auto const& span : rendered.fields) {
        if (!is_editable(span.field))
            continue;
        if (seen++ == m_current)
            return &span;
    }
    return nullptr;
}

int DateTimeFields::current_letters() const
{
    return m_current < 0 ? 0 : m_fields[static_cast<size_t>(m_current)].letters;
}

bool DateTimeFields::shows(PictureField kind) const
{
    return std::any_of(
        m_fields.begin(), m_fields.end(), [&](Field const& field) { return field.kind == kind; });
}

bool DateTimeFields::next_field()
{
    // The entry must be applied before m_current moves, because apply_entry() writes to the
    // current field.
    bool changed = complete_entry();
    if (!m_fields.empty())
        m_current = (m_current + 1) % field_count();
    return changed;
}

bool DateTimeFields::previous_field()
{
    bool changed = complete_entry();
    if (!m_fields.empty())
        m_current = (m_current + field_count() - 1) % field_count();
    return changed;
}

bool DateTimeFields::select_field(int index)
{
    bool changed = complete_entry();
    // An index outside the list leaves the field as it was, but the entry has been completed all
    // the same.
    if (index >= 0 && index < field_count())
        m_current = index;
    return changed;
}

// A new month or year keeps the day the user asked for, inside the month.
void DateTimeFields::set_month_keeping_day(CalendarDateTime& value, int year, int month) const
{
    // After 31 is typed in January, April gives min(31, 30) = 30 and May then gives 31, because
    // m_wanted_day is still 31. When it is 0, nothing is remembered and the value's own day is
    // used.
    int day = m_wanted_day ? m_wanted_day : value.day;
    value.year = year;
    value.month = month;
    value.day = std::min(day, Kernel::days_in_month(year, month));
}

static int wrap(int value, int low, int high)
{
    // In C++ % keeps the sign of the left operand, hence the added span: wrap(0, 1, 12) has -1 %
    // 12 = -1, then 11, and gives 12.
    int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

bool DateTimeFields::step(int delta)
{
    auto field = current_field();
    if (!field)
        return false;
    // Taken before the pending entry is completed, so the result also covers a change made by the
    // entry.
    CalendarDateTime before = m_value;
    complete_entry();
    switch (*field) {
    case PictureField::Year:
        set_month_keeping_day(
            m_value, std::clamp(m_value.year + delta, first_year, last_year), m_value.month);
        break;
    case PictureField::Month:
        set_month_keeping_day(m_value, m_value.year, wrap(m_value.month + delta, 1, 12));
        break;
    case PictureField::Day:
        m_value.day = wrap(m_value.day + delta, 1, Kernel::days_in_month(m_value.year, m_value.month));
        // A stepped day replaces the remembered one; otherwise the next month change would bring
        // the old day back.
        m_wanted_day = 0;
        break;
    // Both hour kinds step through the whole day, so 11 AM plus one is 12 PM and the marker
    // changes with it.
    case PictureField::Hour12:
    case PictureField::Hour24:
        m_value.hour = wrap(m_value.hour + delta, 0, 23);
        break;
    case PictureField::Minute:
        m_value.minute = wrap(m_value.minute + delta, 0, 59);
        break;
    case PictureField::Second:
        m_value.second = wrap(m_value.second + delta, 0, 59);
        break;
    case PictureField::TimeMarker:
        if (delta % 2 != 0)
            m_value.hour = (m_value.hour + 12) % 24;
        break;
    default:
        break;
    }
    return !same(before, m_value);
}

bool DateTimeFields::set_to_limit(bool highest)
{
    auto field = current_field();
    if (!field)
        return false;
    CalendarDateTime before = m_value;
    complete_entry();
    switch (*field) {
    case PictureField::Year:
        set_month_keeping_day(m_value, highest ? last_year : first_year, m_value.month);
        break;
    case PictureField::Month:
        set_month_keeping_day(m_value, m_value.year, highest ? 12 : 1);
        break;
    case PictureField::Day:
        m_value.day = highest ? Kernel::days_in_month(m_value.year, m_value.month) : 1;
        m_wanted_day = 0;
        break;
    case PictureField::Hour12:
        // Stays in the present half of the day: in the afternoon the limits are 12 and 23, in the
        // morning 0 and 11.
        m_value.hour = (m_value.hour >= 12 ? 12 : 0) + (highest ? 11 : 0);
        break;
    case PictureField::Hour24:
        m_value.hour = highest ? 23 : 0;
        break;
    case PictureField::Minute:
        m_value.minute = highest ? 59 : 0;
        break;
    case PictureField::Second:
        m_value.second = highest ? 59 : 0;
        break;
    case PictureField::TimeMarker:
        m_value.hour = m_value.hour % 12 + (highest ? 12 : 0);
        break;
    default:
        break;
    }
    return !same(before, m_value);
}

bool DateTimeFields::add_days(int days)
{
    m_typed.clear();
    m_wanted_day = 0;
    // Works on a copy, so a move past either year limit leaves m_value as it was, though the
    // pending digits and the remembered day are already gone.
    CalendarDateTime moved = m_value;
    while (days > 0) {
        if (moved.day < Kernel::days_in_month(moved.year, moved.month)) {
            ++moved.day;
        } else {
            moved.day = 1;
            if (++moved.month > 12) {
                moved.month = 1;
                ++moved.year;
            }
        }
        --days;
    }
    while (days < 0) {
        if (moved.day > 1) {
            --moved.day;
        } else {
            if (--moved.month < 1) {
                moved.month = 12;
                --moved.year;
            }
            // Needs the new month and year first: one day back from 1 March 2024 gives 29
            // February.
            moved.day = Kernel::days_in_month(moved.year, moved.month);
        }
        ++days;
    }
    if (moved.year < first_year || moved.year > last_year)
        return false;
    m_value = moved;
    return true;
}

int DateTimeFields::digits_for_current() const
{
    auto field = current_field();
    if (field == PictureField::Year && current_letters() >= 3)
        return 4;
    return 2;
}

namespace {

    struct Range {
        int low;
        int high;
    };

    // The numbers a field takes. The day takes up to 31 whatever the month:
    // the month may change after it.
    std::optional<Range> range_of(PictureField field, bool four_digit_year)
    {
        switch (field) {
        case PictureField::Year:
            return four_digit_year ? Range { first_year, last_year } : Range { 0, 99 };
        case PictureField::Month:
            return Range { 1, 12 };
        case PictureField::Day:
            return Range { 1, 31 };
        case PictureField::Hour12:
            return Range { 1, 12 };
        case PictureField::Hour24:
            return Range { 0, 23 };
        case PictureField::Minute:
        case PictureField::Second:
            return Range { 0, 59 };
        default:
            return std::nullopt;
        }
    }

}

// Whether another digit after `number` can still give a value in range.
bool DateTimeFields::can_extend(int number) const
{
    if (static_cast<int>(m_typed.size()) >= digits_for_current())
        return false;
    if (digits_for_current() == 4)
        return true;
    auto range = range_of(*current_field(), false);
    // In the day field 3 waits, as 30 is within 31, while 4 completes at once, as 40 is not. A 0
    // waits too, so 05 can be typed.
    return range && number * 10 <= range->high;
}

// The entry's number as the field's new value; false when refused.
bool DateTimeFields::apply_entry(int number)
{
    auto field = *current_field();
    bool four_digits = digits_for_current() == 4;
    auto range = range_of(field, four_digits);
    if (!range || number < range->low || number > range->high)
        return false;
    switch (field) {
    case PictureField::Year:
        // Two digits stay in the value's century: 24 typed in 1999 gives 1924.
        set_month_keeping_day(
            m_value, four_digits ? number : (m_value.year / 100) * 100 + number, m_value.month);
        // Reached when 00 is typed in the 1600s: 1600 is raised to 1601. The day is limited again
        // because 1600 has a 29 February and 1601 does not.
        if (m_value.year < first_year) {
            m_value.year = first_year;
            m_value.day = std::min(m_value.day, Kernel::days_in_month(m_value.year, m_value.month));
        }
        break;
    case PictureField::Month:
        set_month_keeping_day(m_value, m_value.year, number);
        break;
    case PictureField::Day:
        m_wanted_day = number;
        m_value.day = std::min(number, Kernel::days_in_month(m_value.year, m_value.month));
        break;
    case PictureField::Hour12:
        // 12 counts as 0 within its half: 12 in the morning gives 0, 12 in the afternoon 12, and 3
        // in the afternoon 15.
        m_value.hour = number % 12 + (m_value.hour >= 12 ? 12 : 0);
        break;
    case PictureField::Hour24:
        m_value.hour = number;
        break;
    case PictureField::Minute:
        m_value.minute = number;
        break;
    case PictureField::Second:
        m_value.second = number;
        break;
    default:
        return false;
    }
    return true;
}

bool DateTimeFields::complete_entry()
{
    if (m_typed.empty() || !current_field())
        return false;
    int number = 0;
    for (char16_t c : m_typed)
        number = number * 10 + (c - u'0');
    // Cleared before the range check, so a refused entry disappears as well.
    m_typed.clear();
    CalendarDateTime before = m_value;
    if (!apply_entry(number))
        return false; // refused: the value from before the entry stays
    return !same(before, m_value);
}

bool DateTimeFields::type_digit(int digit)
{
    auto field = current_field();
    if (!field || digit < 0 || digit > 9)
        return false;
    if (*field == PictureField::TimeMarker) {
        // Any digit toggles the marker: the keypad has no A or P of its own.
        m_value.hour = (m_value.hour + 12) % 24;
        return true;
    }
    m_typed.push_back(static_cast<char16_t>(u'0' + digit));
    int number = 0;
    for (char16_t c : m_typed)
        number = number * 10 + (c - u'0');
    if (can_extend(number))
        return false; // pending: shown, not yet the value
    return complete_entry();
}

bool DateTimeFields::type_marker(char16_t letter)
{
    if (current_field() != PictureField::TimeMarker)
        return false;
    bool pm = letter == u'P' || letter == u'p';
    bool am = letter == u'A' || letter == u'a';
    if (!pm && !am)
        return false;
    // At 9 in the morning P gives 21; a letter for the half already set changes nothing and
    // returns false.
    int hour = m_value.hour % 12 + (pm ? 12 : 0);
    if (hour == m_value.hour)
        return false;
    m_value.hour = hour;
    return true;
}

}
