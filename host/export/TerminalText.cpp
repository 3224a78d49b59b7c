// json_string and terminal_text.
#include "TerminalText.h"

#include <cstdio>

namespace Export {

namespace {

    // Both functions copy the text byte by byte and replace control characters, DEL included.
    // json_string also escapes quotes and backslashes, while terminal_text leaves a backslash as
    // it is.
    bool is_control(unsigned char c)
    {
        return c < 0x20 || c == 0x7F;
    }

}

std::string json_string(std::string_view utf8)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (is_control(c)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string terminal_text(std::string_view utf8)
{
    std::string out;
    for (unsigned char c : utf8) {
        if (is_control(c)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}
