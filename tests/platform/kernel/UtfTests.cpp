// The kernel's UTF-8/UTF-16 conversions: the lenient ones put U+FFFD where
// the input is not text, the strict ones refuse it. Settings files are read
// strictly, everything shown or sent to the host leniently.
#include <kernel/Utf.h>

#include <gtest/gtest.h>

namespace {

// Runs two tables of text through the kernel's conversions, one for each direction. A row gives an
// input, the lenient result and whether the strict conversion takes it. Where strict UTF-8
// decoding succeeds, its text must also equal the lenient one.
struct Utf8Case {
    char const* name;
    std::string_view utf8;
    std::u16string_view lenient;
    bool well_formed;
};
// The number of U+FFFD matters as much as their presence: C0 AF gives two, one for each byte,
// while E0 80 AF gives one for the whole sequence.
Utf8Case const utf8_cases[] = {
    { "ascii", "abc", u"abc", true },
    { "two bytes", "\xc3\xa9", u"\u00e9", true },
    { "three bytes", "\xe2\x82\xac", u"\u20ac", true },
    { "four bytes", "\xf0\x9f\x98\x80", u"\U0001F600", true },
    { "lone continuation", "a\x80z", u"a\uFFFDz", false },
    { "overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD", false },
    { "overlong three bytes", "\xe0\x80\xaf", u"\uFFFD", false },
    { "encoded surrogate", "\xed\xa0\x80", u"\uFFFD", false },
    { "past U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD", false },
    { "cut short", "ab\xe2\x82", u"ab\uFFFD", false },
};

TEST(Utf, Utf8ToUtf16)
{
    for (auto const& c : utf8_cases) {
        EXPECT_EQ(Kernel::utf16_from_utf8(c.utf8), c.lenient) << c.name;
        auto strict = Kernel::strict_utf16_from_utf8(c.utf8);
        EXPECT_EQ(strict.has_value(), c.well_formed) << c.name;
        // The strict result is dereferenced only when it exists; a missing one has already been
        // reported by the check above.
        if (c.well_formed && strict)
            EXPECT_EQ(*strict, c.lenient) << c.name;
    }
}

struct Utf16Case {
    char const* name;
    std::u16string_view utf16;
    std::string_view lenient;
    bool well_formed;
};
Utf16Case const utf16_cases[] = {
    { "bmp", u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac", true },
    { "pair", u"\U0001F600", "\xf0\x9f\x98\x80", true },
    { "lone high", u"a\xD83D", "a\xef\xbf\xbd", false },
    { "lone low", u"\xDE00z", "\xef\xbf\xbdz", false },
    { "swapped pair", u"\xDE00\xD83D", "\xef\xbf\xbd\xef\xbf\xbd", false },
};

TEST(Utf, Utf16ToUtf8)
{
    for (auto const& c : utf16_cases) {
        EXPECT_EQ(Kernel::utf8_from_utf16(c.utf16), c.lenient) << c.name;
        // Only acceptance is compared in this direction, not the strict text.
        EXPECT_EQ(Kernel::strict_utf8_from_utf16(c.utf16).has_value(), c.well_formed) << c.name;
    }
}

}
