// Conversions between the device's UTF-16 text and the host's UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Kernel {

// Unpaired surrogates become U+FFFD.
std::string utf8_from_utf16(std::u16string_view);
// nullopt when the text holds an unpaired surrogate.
std::optional<std::string> strict_utf8_from_utf16(std::u16string_view);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string utf16_from_utf8(std::string_view);
// nullopt when the text is not well-formed UTF-8.
std::optional<std::u16string> strict_utf16_from_utf8(std::string_view);

// Length of a zero-terminated UTF-16 text.
size_t wide_length(char16_t const*);
// Length of a UTF-16 text, reading no further than its first `limit` units;
// `limit` when none of them is the terminator.
size_t wide_length_within(char16_t const*, size_t limit);

}
