// The value and the editable fields of a date-time picker: the custom format
// split into fields, the chosen field, stepping with wrap-around inside each
// field's range, the day kept inside its month, and keypad entry.
//
// Digits typed into a numeric field collect as a pending entry, shown in the
// field but not yet the value, until the entry completes: on the field's
// last digit (two, four for a four-digit year), on a first digit no second
// one can extend (month 2-9, day 4-9, ...), or when complete_entry() is
// called (the field is left, a soft key is pressed, the value is read).
// Only then does the value change; an impossible entry is refused. The day
// the user asked for is remembered while other fields change, so that 31
// then April gives 30 April and 31 then May gives 31 May.
#pragma once

#include <nls/PictureFormatter.h>

#include <string>
#include <vector>

namespace Controls {

using Nls::CalendarDateTime;
using Nls::PictureField;

class DateTimeFields {
public:
    DateTimeFields();

    // A custom picture ("MM/dd/yy hh:mm tt"). The chosen field becomes the
    // first editable one.
    void set_format(std::u16string picture);
    std::u16string const& format() const { return m_format; }

    // Always a valid date and time; a pending entry is not part of it.
    CalendarDateTime const& value() const { return m_value; }
    // False (and no change) for a date or time the calendar does not have.
    // Drops a pending entry and the remembered day.
    bool set_value(CalendarDateTime);

    // The value as shown: a pending entry in place of its field's text, and
    // the time marker as "AM" / "PM" where the locale's designators are
    // empty (the field would otherwise be invisible).
    Nls::FormattedPicture render(Nls::Locale const&) const;

    // The editable fields in display order (day names and eras follow the
    // date and are not edited on their own).
    int field_count() const { return static_cast<int>(m_fields.size()); }
    int current_index() const { return m_current; }
    // The field being edited; nullopt when the format shows none.
    std::optional<PictureField> current_field() const;
    // The current field's place in what render() gave; null when the
    // format shows none.
    Nls::FieldSpan const* current_span(Nls::FormattedPicture const& rendered) const;
    int current_letters() const;
    bool shows(PictureField) const;

    // Moving to another field completes a pending entry first; they return
    // true when that changed the value.
    bool next_field();
    bool previous_field();
    bool select_field(int index);

    // Up/Down on the field (on the full-screen page): wraps inside the
    // field's range; the year stops at its limits.
    bool step(int delta);
    // Home / End: the field's lowest / highest value.
    bool set_to_limit(bool highest);
    // Day steps in the month calendar: moves the whole date.
    bool add_days(int days);

    // A keypad digit for the current field. Returns true when the value
    // changed (an entry completed with a new value).
    bool type_digit(int digit);
    // 'A' / 'P' on the time marker.
    bool type_marker(char16_t letter);
    bool typing() const { return !m_typed.empty(); }
    std::u16string const& pending() const { return m_typed; }
    // Ends a pending entry with the digits typed so far; true when the value
    // changed.
    bool complete_entry();

private:
    struct Field {
        PictureField kind;
        int letters;
    };
    int digits_for_current() const;
    bool can_extend(int number) const;
    bool apply_entry(int number);
    void set_month_keeping_day(CalendarDateTime&, int year, int month) const;

    std::u16string m_format;
    std::vector<Field> m_fields;
    int m_current { -1 };
    CalendarDateTime m_value;
    std::u16string m_typed;
    // The day the user asked for, when it is more than the month has.
    int m_wanted_day { 0 };
};

}
