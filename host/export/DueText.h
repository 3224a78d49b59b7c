// A due's fields as text for the export formats: the fixed-width UTF-16
// fields read up to their terminator (never past the field), the amount as
// a plain number that reads back to the same double, and the due date in
// ISO 8601 local wall-clock form.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace Export {

// The text of a field of `capacity` units; `terminated` (when given) tells
// whether a terminator lies inside the field.
std::u16string field_text(WCHAR const* field, size_t capacity, bool* terminated = nullptr);
// The same as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string field_utf8(WCHAR const* field, size_t capacity);
template<size_t N> std::string field_utf8(WCHAR const (&field)[N])
{
    return field_utf8(field, N);
}

// "750.00" when two decimals give the amount back exactly, else the
// shortest form that does ("0.125", "1e+300"); '.' as decimal point,
// whatever the host's locale.
std::string amount_text(double amount);

// "2005-05-14T22:31:56", with ".250" when there are milliseconds. The
// fields are written as they are, even when they do not form a date.
std::string iso_date_time(SYSTEMTIME const&);

}
