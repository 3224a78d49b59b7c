// The date-time picker's fields and value: see DateTimeFields.h.
#include "DateTimeFields.h"

#include <kernel/CivilTime.h>

#include <algorithm>

namespace Controls {

static constexpr int first_year = 1601;
static constexpr int last_year = 9999;

static bool is_editable(PictureField field)
{
    return field != PictureField::Era && field != PictureField::DayName;
}

DateTimeFields::DateTimeFields()
{
    m_value = { 2000, 1, 1, 0, 0, 0 };
    m_before_typing = m_value;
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
    if (value.year < first_year || value.year > last_year || !Nls::is_valid_date(value.year, value.month, value.day)
        || !Nls::is_valid_time(value.hour, value.minute, value.second))
        return false;
    m_value = value;
    m_typed.clear();
    return true;
}

Nls::FormattedPicture DateTimeFields::render(Nls::Locale const& locale) const
{
    return Nls::format_picture(m_format, m_value, locale, Nls::PictureLetters::DateAndTime);
}

std::optional<PictureField> DateTimeFields::current_field() const
{
    if (m_current < 0)
        return std::nullopt;
    return m_fields[static_cast<size_t>(m_current)].kind;
}

int DateTimeFields::current_letters() const
{
    return m_current < 0 ? 0 : m_fields[static_cast<size_t>(m_current)].letters;
}

bool DateTimeFields::shows(PictureField kind) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&](Field const& field) { return field.kind == kind; });
}

void DateTimeFields::next_field()
{
    m_typed.clear();
    if (!m_fields.empty())
        m_current = (m_current + 1) % field_count();
}

void DateTimeFields::previous_field()
{
    m_typed.clear();
    if (!m_fields.empty())
        m_current = (m_current + field_count() - 1) % field_count();
}

void DateTimeFields::select_field(int index)
{
    m_typed.clear();
    if (index >= 0 && index < field_count())
        m_current = index;
}

void DateTimeFields::clamp_day()
{
    m_value.day = std::min(m_value.day, Kernel::days_in_month(m_value.year, m_value.month));
}

static int wrap(int value, int low, int high)
{
    int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

bool DateTimeFields::step(int delta)
{
    auto field = current_field();
    if (!field)
        return false;
    m_typed.clear();
    CalendarDateTime before = m_value;
    switch (*field) {
    case PictureField::Year:
        m_value.year = std::clamp(m_value.year + delta, first_year, last_year);
        clamp_day();
        break;
    case PictureField::Month:
        m_value.month = wrap(m_value.month + delta, 1, 12);
        clamp_day();
        break;
    case PictureField::Day:
        m_value.day = wrap(m_value.day + delta, 1, Kernel::days_in_month(m_value.year, m_value.month));
        break;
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
    return before.year != m_value.year || before.month != m_value.month || before.day != m_value.day
        || before.hour != m_value.hour || before.minute != m_value.minute || before.second != m_value.second;
}

bool DateTimeFields::set_to_limit(bool highest)
{
    auto field = current_field();
    if (!field)
        return false;
    m_typed.clear();
    CalendarDateTime before = m_value;
    switch (*field) {
    case PictureField::Year:
        m_value.year = highest ? last_year : first_year;
        clamp_day();
        break;
    case PictureField::Month:
        m_value.month = highest ? 12 : 1;
        clamp_day();
        break;
    case PictureField::Day:
        m_value.day = highest ? Kernel::days_in_month(m_value.year, m_value.month) : 1;
        break;
    case PictureField::Hour12:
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
    return before.year != m_value.year || before.month != m_value.month || before.day != m_value.day
        || before.hour != m_value.hour || before.minute != m_value.minute || before.second != m_value.second;
}

bool DateTimeFields::add_days(int days)
{
    m_typed.clear();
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

// Applies a typed number to the current field when the calendar has it.
// A partial entry that cannot grow into a valid one completes at once.
bool DateTimeFields::accept_typed(int number, bool complete)
{
    CalendarDateTime candidate = m_value;
    auto field = *current_field();
    switch (field) {
    case PictureField::Year:
        if (digits_for_current() == 4) {
            if (!complete)
                return false;
            candidate.year = number;
        } else {
            if (!complete)
                return false;
            candidate.year = (m_before_typing.year / 100) * 100 + number;
        }
        if (candidate.year < first_year || candidate.year > last_year)
            return false;
        candidate.day = std::min(candidate.day, Kernel::days_in_month(candidate.year, candidate.month));
        break;
    case PictureField::Month:
        if (number < 1 || number > 12)
            return false;
        candidate.month = number;
        candidate.day = std::min(candidate.day, Kernel::days_in_month(candidate.year, candidate.month));
        break;
    case PictureField::Day:
        if (number < 1 || number > Kernel::days_in_month(candidate.year, candidate.month))
            return false;
        candidate.day = number;
        break;
    case PictureField::Hour12:
        if (number < 1 || number > 12)
            return false;
        candidate.hour = number % 12 + (m_before_typing.hour >= 12 ? 12 : 0);
        break;
    case PictureField::Hour24:
        if (number > 23)
            return false;
        candidate.hour = number;
        break;
    case PictureField::Minute:
        if (number > 59)
            return false;
        candidate.minute = number;
        break;
    case PictureField::Second:
        if (number > 59)
            return false;
        candidate.second = number;
        break;
    default:
        return false;
    }
    m_value = candidate;
    return true;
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
    if (m_typed.empty())
        m_before_typing = m_value;
    m_typed.push_back(static_cast<char16_t>(u'0' + digit));
    int number = 0;
    for (char16_t c : m_typed)
        number = number * 10 + (c - u'0');
    int wanted = digits_for_current();
    bool complete = static_cast<int>(m_typed.size()) >= wanted;
    if (!complete) {
        // Would some further digit still give a possible value?
        bool can_grow = wanted == 4;
        CalendarDateTime saved = m_value;
        for (int next = 0; next <= 9 && !can_grow; ++next)
            can_grow = accept_typed(number * 10 + next, static_cast<int>(m_typed.size()) + 1 >= wanted);
        m_value = saved;
        if (!can_grow)
            complete = true;
    }
    CalendarDateTime before = m_value;
    if (accept_typed(number, complete)) {
        if (complete)
            m_typed.clear();
        return before.year != m_value.year || before.month != m_value.month || before.day != m_value.day
            || before.hour != m_value.hour || before.minute != m_value.minute || before.second != m_value.second;
    }
    if (complete) {
        // Refused: the value from before this entry stays.
        bool changed = before.year != m_before_typing.year || before.month != m_before_typing.month
            || before.day != m_before_typing.day || before.hour != m_before_typing.hour
            || before.minute != m_before_typing.minute;
        m_value = m_before_typing;
        m_typed.clear();
        return changed;
    }
    return false;
}

bool DateTimeFields::type_marker(char16_t letter)
{
    if (current_field() != PictureField::TimeMarker)
        return false;
    bool pm = letter == u'P' || letter == u'p';
    bool am = letter == u'A' || letter == u'a';
    if (!pm && !am)
        return false;
    int hour = m_value.hour % 12 + (pm ? 12 : 0);
    if (hour == m_value.hour)
        return false;
    m_value.hour = hour;
    return true;
}

}
