// The UTF-16 swscanf: the program reads amounts with "%lf" and expects the
// C library's rules, so most cases are checked against the C library's
// sscanf on the same text.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <kernel/Utf.h>

#include <cmath>
#include <string>

namespace {

// Feeds the same text to the UTF-16 swscanf and to the C library's sscanf, then compares the count
// returned and the values stored. The helper here widens the narrow table texts and formats so
// that both scanners read the same characters. Two table-driven tests work this way; the others
// spell out their expected results, since they cover wide buffers, sized targets and null
// arguments.
std::u16string wide(char const* text)
{
    return Kernel::utf16_from_utf8(text);
}

struct DoubleCase {
    char const* text;
};
// Texts read with "%lf", as the amount field is.
DoubleCase const double_cases[] = {
    { "12" },
    { "12abc" },
    { "12.5" },
    { "  12.50 " },
    { "-3.25" },
    { "+7" },
    { ".5" },
    { "5." },
    { "" },
    { "   " },
    { "abc" },
    { "." },
    { "-" },
    { "1e3" },
    { "1e" },
    { "1e+" },
    { "1.5e-2x" },
    { "100ergs" },
    { "0x1p4" },
    { "inf" },
    { "-Infinity" },
    { "nan" },
    { "in" },
    { "1,5" },
    { "\t\n42" },
    { "99999999999999999999999" },
    { "1e999" },
};

TEST(Swscanf, DoublesAsTheCLibrary)
{
    for (auto const& c : double_cases) {
        // Both results start at the same odd value, so a text that assigns nothing, such as "abc",
        // must leave both untouched for the comparison below to hold.
        double expected = -12345.0, actual = -12345.0;
        int expected_count = sscanf(c.text, "%lf", &expected);
        int actual_count = swscanf(wide(c.text).c_str(), u"%lf", &actual);
        EXPECT_EQ(actual_count, expected_count) << '"' << c.text << '"';
        // NaN compares unequal even to itself, so the "nan" row cannot go through EXPECT_EQ.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual)) << c.text;
        else
            EXPECT_EQ(actual, expected) << '"' << c.text << '"';
    }
}

TEST(Swscanf, TheAmountRules)
{
    double amount = 7.0;
    EXPECT_EQ(swscanf(u"12abc", u"%lf", &amount), 1);
    EXPECT_EQ(amount, 12.0);
    amount = 7.0;
    // No number: nothing assigned, the old value stays.
    EXPECT_EQ(swscanf(u"abc", u"%lf", &amount), 0);
    EXPECT_EQ(swscanf(u"", u"%lf", &amount), EOF); // the text ended first, as in C
    EXPECT_EQ(amount, 7.0);
}

struct IntegerCase {
    char const* format;
    char const* text;
};
// The format is the first member and the text the second. Rows with one conversion share the
// two-slot call in the test below.
IntegerCase const integer_cases[] = {
    { "%d", "42" },
    { "%d", "-42x" },
    { "%d", "  +7" },
    { "%d", "x" },
    { "%d", "" },
    { "%d", "-" },
    { "%u", "4294967295" },
    { "%u", "-1" },
    { "%x", "ff" },
    { "%x", "0xFF" },
    { "%X", "Beef!" },
    { "%o", "017" },
    { "%i", "0x1A" },
    { "%i", "017" },
    { "%i", "-12" },
    { "%3d", "12345" },
    { "%d%d", "1 2" },
    { "%d,%d", "1,2" },
    { "%d,%d", "1;2" },
    { "%d %d", "1" },
    { "a%d", "a5" },
    { "a%d", "b5" },
    { "%%%d", "%9" },
    { "%d%%", "9%" },
    { "%*d %d", "1 2" },
    { "%d", "2147483647" },
};

TEST(Swscanf, IntegersAsTheCLibrary)
{
    for (auto const& c : integer_cases) {
        // Two slots serve formats with up to two stored results. A slot the format does not reach
        // must keep -99: "%*d %d" on "1 2" skips the 1, puts 2 in the first slot and leaves the
        // second alone.
        int expected[2] = { -99, -99 }, actual[2] = { -99, -99 };
        int expected_count = sscanf(c.text, c.format, &expected[0], &expected[1]);
        int actual_count = swscanf(wide(c.text).c_str(), wide(c.format).c_str(), &actual[0], &actual[1]);
        EXPECT_EQ(actual_count, expected_count) << c.format << " on \"" << c.text << '"';
        EXPECT_EQ(actual[0], expected[0]) << c.format << " on \"" << c.text << '"';
        EXPECT_EQ(actual[1], expected[1]) << c.format << " on \"" << c.text << '"';
    }
}

TEST(Swscanf, SizesFollowTheDevice)
{
    short s = 0;
    LONG l = 0;
    long long ll = 0;
    unsigned char hh = 0;
    float f = 0;
    // Each target matches its length modifier, with %ld paired with the platform's LONG rather
    // than the host's long. 9000000000 does not fit in 32 bits, so a narrowed %lld would show.
    EXPECT_EQ(swscanf(u"-5 -6 9000000000 300 2.5", u"%hd %ld %lld %hhu %f", &s, &l, &ll, &hh, &f), 5);
    EXPECT_EQ(s, -5);
    EXPECT_EQ(l, -6);
    EXPECT_EQ(ll, 9000000000LL);
    EXPECT_EQ(hh, 44); // 300 wraps as unsigned char
    EXPECT_EQ(f, 2.5f);
}

TEST(Swscanf, TextConversions)
{
    WCHAR word[16] = {}, rest[16] = {};
    EXPECT_EQ(swscanf(u"  hello world", u"%s %s", word, rest), 2);
    EXPECT_EQ(Kernel::utf8_from_utf16(word), "hello");
    EXPECT_EQ(Kernel::utf8_from_utf16(rest), "world");

    WCHAR limited[4] = {};
    // Three characters and the terminator fill the four elements exactly.
    EXPECT_EQ(swscanf(u"abcdef", u"%3s", limited), 1);
    EXPECT_EQ(Kernel::utf8_from_utf16(limited), "abc");

    WCHAR chars[3] = { u'#', u'#', u'#' };
    EXPECT_EQ(swscanf(u" xy", u"%2c", chars), 1);
    EXPECT_EQ(chars[0], u' '); // %c does not skip blanks
    EXPECT_EQ(chars[1], u'x');
    EXPECT_EQ(chars[2], u'#'); // and does not terminate

    WCHAR digits[8] = {};
    int consumed = 0;
    // %n stores how many characters were read so far, but does not add to the count returned,
    // hence 1 and not 2.
    EXPECT_EQ(swscanf(u"123-456", u"%[0-9]%n", digits, &consumed), 1);
    EXPECT_EQ(Kernel::utf8_from_utf16(digits), "123");
    EXPECT_EQ(consumed, 3);
    // A ] straight after ^ belongs to the set instead of closing it, so the scan stops at the ] in
    // the text.
    EXPECT_EQ(swscanf(u"ab]c", u"%[^]]", digits), 1);
    EXPECT_EQ(Kernel::utf8_from_utf16(digits), "ab");

    char narrow[8] = {};
    // In this wide call %S fills a char buffer, while %s above fills WCHAR.
    EXPECT_EQ(swscanf(u"narrow text", u"%S", narrow), 1);
    EXPECT_STREQ(narrow, "narrow");

    WCHAR euro[4] = {};
    EXPECT_EQ(swscanf(u"\u20ac12", u"%[^0-9]", euro), 1);
    EXPECT_EQ(euro[0], u'\u20ac');
}

TEST(Swscanf, NullTextOrFormatIsEof)
{
    int value = 0;
    EXPECT_EQ(swscanf(nullptr, u"%d", &value), EOF);
    EXPECT_EQ(swscanf(u"1", nullptr), EOF);
}

}
