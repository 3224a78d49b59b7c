// The UTF-16 format engine (wsprintfW, StringCchPrintfW, swprintf,
// _snwprintf) and the string helpers (lstr*, StringCch*).
#include <gtest/gtest.h>
#include <stdio.h>
#include <strsafe.h>
#include <windows.h>

#include <kernel/Utf.h>

#include <array>
#include <cstdarg>
#include <string>

namespace {

// Checks the UTF-16 formatting and string functions by turning their output into UTF-8 and
// comparing it with ordinary strings. The WideFormat tests go through format(), which runs
// StringCchVPrintfW on a large buffer; for plain numbers the expected text comes from the host's
// snprintf, given the same format and value. Where the device has rules of its own, as for text
// conversions and 32-bit long, the expected text is written out. The remaining tests call the
// functions directly, often on buffers filled with '#' so that a write past the limit shows.
std::string narrow(char16_t const* text)
{
    return Kernel::utf8_from_utf16(text);
}

// The arguments reach the engine unconverted, so each must have the type its conversion reads.
// Output of more than 4095 characters fails the S_OK check, but the cut text is still returned.
std::string format(char16_t const* fmt, ...)
{
    WCHAR buffer[4096];
    va_list args;
    va_start(args, fmt);
    HRESULT hr = StringCchVPrintfW(buffer, 4096, fmt, args);
    va_end(args);
    EXPECT_EQ(hr, S_OK);
    return narrow(buffer);
}

// Integer conversions whose output must equal the C library's.
struct IntegerCase {
    char const* format;
    int value;
};
// Rows worth knowing: "%.0d" of 0 prints nothing, a precision switches off the 0 flag in "%08.3d",
// and "%hd" of 70000 keeps the low 16 bits, 70000 - 65536 = 4464. The smallest int is written as a
// subtraction because 2147483648 does not fit an int.
IntegerCase const integer_cases[] = {
    { "%d", 0 },
    { "%d", -42 },
    { "%i", 2147483647 },
    { "%d", -2147483647 - 1 },
    { "%5d", 42 },
    { "%-5d|", 42 },
    { "%05d", -42 },
    { "%+d", 7 },
    { "% d", 7 },
    { "%+05d", 7 },
    { "%.3d", 5 },
    { "%.0d", 0 },
    { "%8.3d", -5 },
    { "%08.3d", 5 },
    { "%-08d|", 5 },
    { "%u", 42 },
    { "%u", -1 },
    { "%x", 255 },
    { "%X", 48879 },
    { "%#x", 255 },
    { "%#X", 0 },
    { "%#o", 8 },
    { "%o", 0 },
    { "%#o", 0 },
    { "%08x", 0xbeef },
    { "%c", 'A' },
    { "%3c|", 'z' },
    { "%-3c|", 'z' },
    { "%hd", 70000 },
    { "%hu", 70000 },
    { "%hhd", 300 },
    { "%hhu", 300 },
};

TEST(WideFormat, IntegersAsTheCLibrary)
{
    for (auto const& c : integer_cases) {
        char expected[128];
        // The host library sets the expectation, so a new row needs only a format and a value. The
        // format must take exactly one int.
        snprintf(expected, sizeof expected, c.format, c.value);
        std::u16string wide_format = Kernel::utf16_from_utf8(c.format);
        EXPECT_EQ(format(wide_format.c_str(), c.value), expected) << c.format;
    }
}

struct FloatCase {
    char const* format;
    double value;
};
// Rounding is the delicate part. 2.675 is stored slightly below its decimal value, so two places
// give 2.67, while 0.125 and 2.5 are exact ties where the engine must round as the host library
// does.
FloatCase const float_cases[] = {
    { "%f", 0.0 },
    { "%.2lf", 1234.5 },
    { "%.2lf", -0.005 },
    { "%.2lf", 0.125 },
    { "%.2f", 2.675 },
    { "%10.3f|", 3.14159 },
    { "%-10.1f|", 3.14159 },
    { "%+.1f", 2.0 },
    { "%010.2f", -3.5 },
    { "%.0f", 2.5 },
    { "%#.0f", 2.0 },
    { "%e", 12345.678 },
    { "%E", 0.000123 },
    { "%g", 0.0001 },
    { "%g", 123456789.0 },
    { "%G", 1e-10 },
    { "%.3g", 3.14159 },
    { "%f", 1e20 },
    { "% f", 1.0 },
};

TEST(WideFormat, FloatingPointAsTheCLibrary)
{
    for (auto const& c : float_cases) {
        char expected[512];
        snprintf(expected, sizeof expected, c.format, c.value);
        std::u16string wide_format = Kernel::utf16_from_utf8(c.format);
        EXPECT_EQ(format(wide_format.c_str(), c.value), expected) << c.format;
    }
}

TEST(WideFormat, StarWidthAndPrecision)
{
    EXPECT_EQ(format(u"%*d|", 6, 42), "    42|");
    EXPECT_EQ(format(u"%*d|", -6, 42), "42    |"); // a negative width left-aligns
    EXPECT_EQ(format(u"%.*f", 3, 1.0), "1.000");
    EXPECT_EQ(format(u"%.*f", -1, 1.0), "1.000000"); // a negative precision is none
    // The width is taken first, then the precision, then the text: two characters are kept and
    // padded with four spaces to six.
    EXPECT_EQ(format(u"%*.*s|", 6, 2, u"abcdef"), "    ab|");
}

TEST(WideFormat, TextConversionsFollowTheDevice)
{
    EXPECT_EQ(format(u"%s", u"wide \u00e9t\u00e9"), "wide \u00e9t\u00e9");
    EXPECT_EQ(format(u"%ls|%ws", u"a", u"b"), "a|b");
    // %S and %hs take narrow text where %s takes UTF-16. The bytes c3 a4 in the next line are
    // UTF-8 for one character and must come out as one, not two.
    EXPECT_EQ(format(u"%S", "narrow"), "narrow");
    EXPECT_EQ(format(u"%hs", "n\xc3\xa4rrow"), "n\u00e4rrow");
    EXPECT_EQ(format(u"%.3s", u"abcdef"), "abc");
    EXPECT_EQ(format(u"%-6s|%6s", u"ab", u"cd"), "ab    |    cd");
    EXPECT_EQ(format(u"%s", static_cast<char16_t const*>(nullptr)), "(null)");
    EXPECT_EQ(format(u"%c%C", u'\u20ac', 'x'), "\u20acx");
    EXPECT_EQ(format(u"100%%"), "100%");
}

TEST(WideFormat, PrecisionStopsReadingAnUnterminatedText)
{
    // Neither array has a terminator, so the engine must stop at the precision. Measuring the
    // whole text first would read past the end.
    char16_t unterminated[3] = { u'a', u'b', u'c' };
    char narrow_unterminated[3] = { 'x', 'y', 'z' };
    EXPECT_EQ(format(u"%.3s", unterminated), "abc");
    EXPECT_EQ(format(u"%.2S", narrow_unterminated), "xy");
}

TEST(WideFormat, SizesAreTheDevicesWhereLongIs32Bits)
{
    // LONG and DWORD are 32 bits wide even where the host's long has 64, so %ld and %lu must fetch
    // 32-bit arguments.
    LONG negative = -5;
    DWORD large = 0xFFFFFFFFu;
    EXPECT_EQ(format(u"%ld %lu %lx", negative, large, large), "-5 4294967295 ffffffff");
    EXPECT_EQ(format(u"%u", 3000000000u), "3000000000");
    // -1 shifted left by 40 is -2^40, or -1099511627776, which needs the full 64 bits.
    EXPECT_EQ(format(u"%I64d %lld %llu", int64_t(-1) << 40, -9000000000LL, 18446744073709551615ULL),
        "-1099511627776 -9000000000 18446744073709551615");
    EXPECT_EQ(format(u"%I64x", uint64_t(0x123456789abcdefULL)), "123456789abcdef");
}

TEST(WideFormat, UnknownConversionsAreCopiedAndNothingIsWritten)
{
    // In the C library %n would store 1 here, the count of characters so far. The engine must copy
    // it as text and leave the variable alone.
    int written = 12345;
    EXPECT_EQ(format(u"a%nb", &written), "a%nb");
    EXPECT_EQ(written, 12345);
    EXPECT_EQ(format(u"%y|%"), "%y|%");
}

TEST(WideFormat, HugeNumbersAreWrittenWhole)
{
    // 1e300 has 301 digits before the point, and ".00" adds three. Only the length and the ending
    // are compared.
    std::string text = format(u"%.2lf", 1e300);
    EXPECT_EQ(text.size(), 301u + 3u);
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(StringCchPrintfW, CutsSafelyAndSaysSo)
{
    // cch counts the terminator, so "12345" needs 6. With 5, four digits and the terminator
    // remain.
    struct {
        char const* name;
        size_t cch;
        HRESULT result;
        char const* text;
    } const cases[] = {
        { "room to spare", 10, S_OK, "12345" },
        { "exact fit", 6, S_OK, "12345" },
        { "one short", 5, STRSAFE_E_INSUFFICIENT_BUFFER, "1234" },
        { "room for the terminator only", 1, STRSAFE_E_INSUFFICIENT_BUFFER, "" },
    };
    for (auto const& c : cases) {
        // Larger than any cch in the table, so an overrun lands in a '#' that the loop below
        // inspects.
        std::array<WCHAR, 16> buffer;
        buffer.fill(u'#');
        EXPECT_EQ(StringCchPrintfW(buffer.data(), c.cch, u"%d", 12345), c.result) << c.name;
        EXPECT_EQ(narrow(buffer.data()), c.text) << c.name;
        for (size_t i = c.cch; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], u'#') << c.name << ": wrote past the buffer at " << i;
    }
    WCHAR untouched[2] = { u'x', 0 };
    // With a size of zero there is no room even for a terminator, so the call must fail without
    // writing.
    EXPECT_EQ(StringCchPrintfW(untouched, 0, u"%d", 1), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(untouched[0], u'x');
}

TEST(StringCchPrintfW, AnAmountTooLongForItsFieldIsCut)
{
    // A 100-character field and an amount whose "%.2lf" text is 105 long.
    std::array<WCHAR, 110> buffer;
    buffer.fill(u'#');
    EXPECT_EQ(StringCchPrintfW(buffer.data(), 100, u"%.2lf", -1e100), STRSAFE_E_INSUFFICIENT_BUFFER);
    // The sign, 101 digits and ".00" make 105 characters. 99 of them are kept and the terminator
    // takes the last place of the field.
    EXPECT_EQ(lstrlenW(buffer.data()), 99);
    EXPECT_EQ(buffer[100], u'#');
}

TEST(StringCch, CopyCatAndLength)
{
    WCHAR buffer[6];
    EXPECT_EQ(StringCchCopyW(buffer, 6, u"hello"), S_OK);
    EXPECT_EQ(narrow(buffer), "hello");
    EXPECT_EQ(StringCchCopyW(buffer, 6, u"hello!"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(narrow(buffer), "hello");
    // The 3 limits how much of the source is read; the 6 is still the size of the buffer.
    EXPECT_EQ(StringCchCopyNW(buffer, 6, u"abcdef", 3), S_OK);
    EXPECT_EQ(narrow(buffer), "abc");
    EXPECT_EQ(StringCchCatW(buffer, 6, u"de"), S_OK);
    EXPECT_EQ(narrow(buffer), "abcde");
    // "abcde" and its terminator already fill all six places, so nothing is added and the old text
    // stays.
    EXPECT_EQ(StringCchCatW(buffer, 6, u"f"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(narrow(buffer), "abcde");
    EXPECT_EQ(StringCchCopyW(buffer, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);

    // With no terminator inside the given size, the end of the text cannot be found, which makes
    // the argument invalid rather than the buffer too small.
    WCHAR unterminated[3] = { u'a', u'b', u'c' };
    EXPECT_EQ(StringCchCatW(unterminated, 3, u"d"), STRSAFE_E_INVALID_PARAMETER);
    // Starts at 99 to show that a failed call sets the length to 0.
    size_t length = 99;
    EXPECT_EQ(StringCchLengthW(unterminated, 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(length, 0u);
    // The limit includes the terminator: "abc" is found within 4 but not within 3.
    EXPECT_EQ(StringCchLengthW(u"abc", 4, &length), S_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(StringCchLengthW(u"abc", 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchLengthW(nullptr, 3, &length), STRSAFE_E_INVALID_PARAMETER);
    // The Cb form counts bytes, so three characters of two bytes give 6.
    EXPECT_EQ(StringCbLengthW(u"abc", 100, &length), S_OK);
    EXPECT_EQ(length, 6u);
}

TEST(Lstr, CopiesAndCompares)
{
    WCHAR buffer[16];
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    lstrcpyW(buffer, u"due");
    lstrcatW(buffer, u" date");
    EXPECT_EQ(narrow(buffer), "due date");
    lstrcpynW(buffer, u"abcdef", 4);
    EXPECT_EQ(narrow(buffer), "abc"); // at most n - 1 characters and the terminator

    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    EXPECT_LT(lstrcmpW(u"abc", u"abd"), 0);
    EXPECT_LT(lstrcmpW(u"ab", u"abc"), 0);
    // Letters compare alphabetically first, case only breaks ties.
    EXPECT_LT(lstrcmpW(u"apple", u"Banana"), 0);
    // Comparing code units would give the opposite order, since 'A' is 0x41 and 'a' is 0x61.
    EXPECT_LT(lstrcmpW(u"abc", u"ABC"), 0);
    EXPECT_LT(lstrcmpW(u"a_b", u"a1"), 0); // punctuation, then digits, then letters
    EXPECT_LT(lstrcmpW(u"a~", u"a1"), 0);
    EXPECT_LT(lstrcmpW(u"a9", u"aB"), 0);
    EXPECT_NE(
        lstrcmpW(u"\\Program Files\\Vantrel\\Vantrel.exe", u"\\program files\\vantrel\\vantrel.exe"), 0);
    // Ignoring case has to cover accented letters, not just ASCII.
    EXPECT_EQ(lstrcmpiW(u"\u00c9T\u00c9", u"\u00e9t\u00e9"), 0);
    EXPECT_GT(lstrcmpiW(u"b", u"A"), 0);
}

TEST(WsprintfW, WritesAtMost1024Characters)
{
    std::u16string long_text(2000, u'x');
    // Longer than the limit of 1024, so a write beyond it would replace the '#' at index 1024.
    std::array<WCHAR, 1100> buffer;
    buffer.fill(u'#');
    EXPECT_EQ(wsprintfW(buffer.data(), u"%s", long_text.c_str()), 1023);
    EXPECT_EQ(buffer[1023], 0);
    EXPECT_EQ(buffer[1024], u'#');
    EXPECT_EQ(wsprintfW(buffer.data(), u"%u", 1234567u), 7);
    EXPECT_EQ(narrow(buffer.data()), "1234567");
}

TEST(SnwPrintf, TheDevicesCountedForm)
{
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(_snwprintf(buffer, 8, u"%d", 123), 3);
    EXPECT_EQ(narrow(buffer), "123");
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(_snwprintf(buffer, 3, u"%d", 123), 3);
    EXPECT_EQ(buffer[3], u'#'); // filled exactly: no terminator
    // Two places cannot hold "123", so the result is -1. The '3' left at index 2 by the call
    // before shows that writing stopped at the count.
    EXPECT_EQ(_snwprintf(buffer, 2, u"%d", 123), -1);
    EXPECT_EQ(buffer[2], u'3');
    EXPECT_EQ(swprintf(buffer, u"%s-%d", u"a", 5), 3);
    EXPECT_EQ(narrow(buffer), "a-5");
}

TEST(MulDiv, RoundsAndRefusesDivisionByZero)
{
    EXPECT_EQ(MulDiv(11, 96, 72), 15); // 14.67
    EXPECT_EQ(MulDiv(8, 96, 72), 11); // 10.67
    EXPECT_EQ(MulDiv(3, 1, 2), 2); // halves away from zero
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // The product is 2^32, which does not fit a 32-bit result. Overflow gives -1 just as division
    // by zero does, so a caller cannot tell the two apart.
    EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
}

}
