// Small helpers for the UTF-16 strings the API passes around.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace User {

inline size_t length_of(char16_t const* text)
{
    size_t n = 0;
    if (text) {
        while (text[n])
            ++n;
    }
    return n;
}

inline std::u16string_view view_of(char16_t const* text)
{
    return { text ? text : u"", length_of(text) };
}

// ASCII case folding, as the device compares class names.
inline bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Copies into a buffer of `capacity` characters, truncating and always
// terminating; returns the characters copied (without the terminator).
inline int copy_to_buffer(std::u16string_view text, char16_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    size_t n = std::min(text.size(), size_t(capacity - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
    return int(n);
}

}
