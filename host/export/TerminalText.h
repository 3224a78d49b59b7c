// Program data as the host's tools show it: as JSON strings, and on a
// terminal with every control character written as an escape, so that a
// stored text can neither break the JSON nor drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace Export {

// A quoted JSON string of UTF-8 text.
std::string json_string(std::string_view utf8);
// The text with control characters as \xNN escapes.
std::string terminal_text(std::string_view utf8);

}
