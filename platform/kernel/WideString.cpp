// Case folding and the comparison behind lstrcmpW / lstrcmpiW.
#include "WideString.h"

#include <algorithm>
#include <cstdint>

namespace Kernel {

char16_t fold_case(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 32);
    if (c >= 0x100 && c <= 0x137)
        return char16_t(c | 1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? char16_t(c + 1) : c;
    if (c >= 0x14A && c <= 0x177)
        return char16_t(c | 1);
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return char16_t(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 80);
    return c;
}

static bool is_lower(char16_t c)
{
    return fold_case(c) == c;
}

// The primary weight of a unit: blanks and punctuation first, then digits,
// then letters whatever their case, then everything else in code order.
static uint32_t primary_weight(char16_t c)
{
    char16_t folded = fold_case(c);
    if (folded < 0x80) {
        if (folded >= u'a' && folded <= u'z')
            return 0x200 + folded;
        if (folded >= u'0' && folded <= u'9')
            return 0x100 + folded;
        return folded;
    }
    return 0x10000 + folded;
}

int compare_text(std::u16string_view a, std::u16string_view b, CaseSensitivity sensitivity)
{
    // Identical texts are equal under every weighting; most comparisons the
    // program makes (notification keys) end here.
    if (a == b)
        return 0;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        uint32_t x = primary_weight(a[i]);
        uint32_t y = primary_weight(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    if (sensitivity == CaseSensitivity::Insensitive)
        return 0;
    // Equal but for case: the first difference decides, lower case first.
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return is_lower(a[i]) && !is_lower(b[i]) ? -1 : 1;
    }
    return 0;
}

}
