// UTF-8 <-> UTF-16 conversion for the window tree, logs and tests.
#include "Text16.h"

#include <cstdint>

namespace User {

// Converts text between the two encodings one code point at a time, without ever failing. Each
// direction decodes a unit sequence into a 32-bit value and then encodes that value. Broken input,
// such as half a surrogate pair or a stray continuation byte, turns into U+FFFD and decoding goes
// on with the next unit.
std::string to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string from_utf8(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        uint32_t c = 0xFFFD;
        // The lead byte's high bits tell how many continuation bytes follow; 99 marks a byte that
        // cannot start a sequence.
        size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 99;
        if (extra == 0) {
            c = b;
            i += 1;
        } else if (extra != 99 && i + extra < text.size()) {
            c = b & (0x3F >> extra);
            bool valid = true;
            for (size_t k = 1; k <= extra; ++k) {
                uint8_t next = uint8_t(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                c = (c << 6) | (next & 0x3F);
            }
            // After a bad sequence only the lead byte is skipped, so an ordinary character right
            // behind it is still decoded.
            i += valid ? extra + 1 : 1;
            if (!valid)
                c = 0xFFFD;
        } else {
            i += 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

}
