// The byte-counted strsafe calls and StringCchCatNW, as documented: they
// count the destination in bytes (StringCb*) or characters, always leave it
// terminated, and say STRSAFE_E_INSUFFICIENT_BUFFER when the text was cut.
#include <strsafe.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// Runs the copy, append and print calls on small WCHAR buffers, checking the HRESULT and the text
// left behind. Sizes here are in bytes, so 4 * sizeof(WCHAR) holds three characters and the
// terminator. Appends build on the text left by the call before, so their order matters.
TEST(StringSafe, ByteCountedCopyCatAndPrintf)
{
    WCHAR buffer[8];
    struct Case {
        char const* name;
        size_t bytes;
        HRESULT expected;
        char16_t const* text;
    } const copies[] = {
        { "fits", sizeof buffer, S_OK, u"Rent" },
        { "cut to the bytes given", 4 * sizeof(WCHAR), STRSAFE_E_INSUFFICIENT_BUFFER, u"Ren" },
        { "no room at all", 0, STRSAFE_E_INVALID_PARAMETER, nullptr },
    };
    for (auto const& c : copies) {
        // Refilled for each row so that text from an earlier row cannot satisfy the check.
        std::fill(std::begin(buffer), std::end(buffer), u'x');
        EXPECT_EQ(StringCbCopyW(buffer, c.bytes, u"Rent"), c.expected) << c.name;
        // The row with zero bytes expects no text, as there is no room even for a terminator.
        if (c.text) {
            EXPECT_EQ(std::u16string(buffer), c.text) << c.name;
        }
    }

    ASSERT_EQ(StringCbCopyW(buffer, sizeof buffer, u"Gas"), S_OK);
    EXPECT_EQ(StringCbCatW(buffer, sizeof buffer, u" bil"), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"Gas bil");
    // "Gas bil" is seven characters, which with the terminator fills all eight.
    EXPECT_EQ(StringCbCatW(buffer, sizeof buffer, u"ls"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"Gas bil") << "nothing fits after a full buffer";

    EXPECT_EQ(StringCbPrintfW(buffer, sizeof buffer, u"%d-%s", 12, u"ab"), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"12-ab");
    EXPECT_EQ(StringCbPrintfW(buffer, 4 * sizeof(WCHAR), u"%d", 123456), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"123");
}

TEST(StringSafe, CatNAppendsAtMostTheCountGiven)
{
    WCHAR buffer[10] = u"ab";
    EXPECT_EQ(StringCchCatNW(buffer, 10, u"cdef", 2), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(StringCchCatNW(buffer, 10, u"xy", 5), S_OK) << "a shorter source ends the copy";
    EXPECT_EQ(std::u16string(buffer), u"abcdxy");
    // Six characters and a terminator leave three of the ten free, so "123" goes in.
    EXPECT_EQ(StringCchCatNW(buffer, 10, u"123456", 6), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"abcdxy123");
    // The buffer is full by now, yet the oversized count is what gets reported.
    EXPECT_EQ(StringCchCatNW(buffer, 10, u"z", size_t(STRSAFE_MAX_CCH) + 1), STRSAFE_E_INVALID_PARAMETER);
}
