// The value and the editable fields of a date-time picker: the custom format
// split into fields, the chosen field, stepping with wrap-around inside each
// field's range, the day kept inside its month, and keypad entry (digits two
// at a time, four for a four-digit year; an impossible value is refused).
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

    CalendarDateTime const& value() const { return m_value; }
    // False (and no change) for a date or time the calendar does not have.
    bool set_value(CalendarDateTime);

    Nls::FormattedPicture render(Nls::Locale const&) const;

    // The editable fields in display order (day names and eras follow the
    // date and are not edited on their own).
    int field_count() const { return static_cast<int>(m_fields.size()); }
    int current_index() const { return m_current; }
    // The field being edited; nullopt when the format shows none.
    std::optional<PictureField> current_field() const;
    int current_letters() const;
    bool shows(PictureField) const;

    void next_field();
    void previous_field();
    void select_field(int index);

    // Up/Down on the field (on the full-screen page): wraps inside the
    // field's range; the year stops at its limits.
    bool step(int delta);
    // Home / End: the field's lowest / highest value.
    bool set_to_limit(bool highest);
    // Day steps in the month calendar: moves the whole date.
    bool add_days(int days);

    // A keypad digit for the current field. Returns true when the value
    // changed.
    bool type_digit(int digit);
    // 'A' / 'P' on the time marker.
    bool type_marker(char16_t letter);
    bool typing() const { return !m_typed.empty(); }
    void end_typing() { m_typed.clear(); }

private:
    struct Field {
        PictureField kind;
        int letters;
    };
    int digits_for_current() const;
    bool accept_typed(int number, bool complete);
    void clamp_day();

    std::u16string m_format;
    std::vector<Field> m_fields;
    int m_current { -1 };
    CalendarDateTime m_value;
    CalendarDateTime m_before_typing;
    std::u16string m_typed;
};

}
