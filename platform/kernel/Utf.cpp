// UTF-16 <-> UTF-8 conversion.
#include "Utf.h"

namespace Kernel {

// Converts text between UTF-16 and UTF-8, with one loop for each direction. A strict flag shared
// by both loops picks what malformed input does: strict callers get no result at all, lenient ones
// get U+FFFD in its place and the conversion goes on. Code points pass one at a time, so embedded
// zeros are converted like any other character.
static void append_utf8(std::string& out, char32_t c)
{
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

static std::optional<std::string> convert(std::u16string_view text, bool strict)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound on i + 1 comes before the read of the second unit, so a high surrogate at the
        // end of the text falls through to the unpaired case.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict)
                return std::nullopt;
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string utf8_from_utf16(std::u16string_view text)
{
    // The dereference relies on convert returning nullopt only when strict.
    return *convert(text, false);
}
std::optional<std::string> strict_utf8_from_utf16(std::u16string_view text)
{
    return convert(text, true);
}

static std::optional<std::u16string> decode(std::string_view text, bool strict)
{
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < text.size()) {
        unsigned char lead = byte(i);
        char32_t c;
        size_t extra;
        if (lead < 0x80) {
            c = lead;
            extra = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07;
            extra = 3;
        } else {
            // Stray continuation bytes, C0, C1 and F5 upwards land here, and each costs one byte.
            if (strict)
                return std::nullopt;
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool valid = true;
        size_t j = 1;
        for (; valid && j <= extra; ++j) {
            if (i + j >= text.size() || (byte(i + j) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (byte(i + j) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t minimum[4] = { 0, 0x80, 0x800, 0x10000 };
        // valid is tested first because c is incomplete after a break. E0 80 80 decodes to 0,
        // below minimum[2] = 0x800, and is refused.
        if (!valid || c < minimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            if (strict)
                return std::nullopt;
            out += u'\uFFFD';
            // After a break, j is the offset of the byte that did not fit, which is read again as
            // a lead: E2 82 41 gives U+FFFD, then "A". A complete but forbidden sequence is
            // skipped whole.
            i += valid ? extra + 1 : j;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += extra + 1;
    }
    return out;
}

std::u16string utf16_from_utf8(std::string_view text)
{
    return *decode(text, false);
}
std::optional<std::u16string> strict_utf16_from_utf8(std::string_view text)
{
    return decode(text, true);
}

}
