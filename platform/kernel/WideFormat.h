// The one printf engine for UTF-16 text, behind wsprintfW, StringCchPrintfW,
// swprintf and any platform module that formats for the device.
//
// Conversions: d i u x X o c C s S p f F e E g G and %%; flags - + 0 space #;
// width and precision as digits or '*'. Text conversions follow the
// device's wide functions: %s and %ls/%ws are UTF-16, %S and %hs narrow
// (UTF-8) text, %c/%lc a UTF-16 unit, %C/%hc a narrow char. Sizes follow the
// device, where long is 32 bits: no prefix, h, hh and l read 32-bit (or
// smaller) values, ll, I64, j, z, t and I read 64-bit ones. A NULL string
// prints as "(null)". An unknown conversion is copied as it stands.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Kernel {

// Appends the formatted text to out.
void format_wide_append(std::u16string& out, char16_t const* format, va_list);
std::u16string format_wide(char16_t const* format, va_list);

struct BoundedFormat {
    size_t length; // characters written, without the terminator
    bool truncated; // the whole text did not fit
};
// Writes at most capacity - 1 characters and a terminator (nothing when
// capacity is 0).
BoundedFormat format_wide_into(char16_t* buffer, size_t capacity, char16_t const* format, va_list);

}
