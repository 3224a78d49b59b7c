// formatCurrency and formatDateTime in the device's locale: the amounts and
// dates as the list, the totals, the reminder text and the detail view
// show them, and their 100-character buffers.
#include "Formatting.h"

#include <nls/Locale.h>

#include <gtest/gtest.h>

#include <strsafe.h>

#include <cfloat>
#include <cmath>

namespace {

// The device locale and its overrides outlive a single test, so they are put back to plain en-US
// both before and after each one. The helpers return the text as a string, which lets a test
// compare it directly.
class DisplayFormatting : public ::testing::Test {
protected:
    void SetUp() override
    {
        Nls::set_device_locale("en-US");
        Nls::clear_device_overrides();
    }
    void TearDown() override { SetUp(); }

    // As the callers do: the amount written with "%.2lf" first.
    std::u16string currency_of(double amount)
    {
        WCHAR text[100];
        StringCchPrintfW(text, 100, TEXT("%.2lf"), amount);
        formatCurrency(text);
        return text;
    }
    std::u16string date_time_of(SYSTEMTIME time)
    {
        WCHAR text[100];
        formatDateTime(time, text);
        return text;
    }
};

// The day of the week and the milliseconds stay zero, so the expected texts must not depend on
// either.
SYSTEMTIME at(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME time {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

TEST_F(DisplayFormatting, AmountsInTheUsersCurrency)
{
    EXPECT_EQ(currency_of(12.5), u"$12.50");
    EXPECT_EQ(currency_of(1000), u"$1,000.00");
    EXPECT_EQ(currency_of(0), u"$0.00");
    EXPECT_EQ(currency_of(-12.5), u"($12.50)");
    // "%.2lf" writes negative zero as "-0.00"; the sign must not turn into parentheses around a
    // zero amount.
    EXPECT_EQ(currency_of(-0.0), u"$0.00");

    Nls::set_device_locale("de-DE");
    EXPECT_EQ(currency_of(1234.5), u"1.234,50 \u20AC");
    EXPECT_EQ(currency_of(-1234.5), u"-1.234,50 \u20AC");
    Nls::set_device_locale("ja-JP");
    // The yen is shown without decimals, so the amount is rounded to a whole number: 12.50 becomes
    // 13 and 12.49 becomes 12.
    EXPECT_EQ(currency_of(12.5), u"\u00A513");
    EXPECT_EQ(currency_of(12.49), u"\u00A512");
}

TEST_F(DisplayFormatting, AnUnformattableAmountStaysAsItIs)
{
    WCHAR text[100] = u"inf";
    formatCurrency(text);
    EXPECT_EQ(std::u16string(text), u"inf");
}

TEST_F(DisplayFormatting, AmountTextsAreWholeOrSayWhyNot)
{
    struct Case {
        char const* name;
        char const* locale;
        double amount;
        // The capacity told to formatAmountText, which may be less than the real array but must
        // not exceed AMOUNT_TEXT_CHARS. With 100, the 121 digits of 1.5e120 cannot fit, so the
        // short exponent form is expected.
        size_t room;
        std::u16string shown;
    } const cases[] = {
        { "an ordinary amount", "en-US", 1234.5, 100, u"$1,234.50" },
        { "a sum past the largest double", "en-US", INFINITY, 100, u"Too large to show" },
        { "not a number", "en-US", NAN, 100, u"Too large to show" },
        { "too long for the buffer: the amount, not its first digits", "en-US", 1.5e120, 100, u"1.5e+120" },
        { "a million in de-DE", "de-DE", 1e6, AMOUNT_TEXT_CHARS, u"1.000.000,00 \u20AC" },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        Nls::set_device_locale(row.locale);
        WCHAR text[AMOUNT_TEXT_CHARS];
        formatAmountText(row.amount, text, row.room);
        EXPECT_EQ(std::u16string(text), row.shown);
    }
}

TEST_F(DisplayFormatting, TheLargestNegativeAmountFitsWhole)
{
    WCHAR text[AMOUNT_TEXT_CHARS];
    formatAmountText(-DBL_MAX, text, AMOUNT_TEXT_CHARS);
    std::u16string shown(text);
    // "($179,769,...,368.00)": 309 digits in 103 groups.
    EXPECT_EQ(shown.substr(0, 5), u"($179");
    EXPECT_EQ(shown.substr(shown.size() - 4), u".00)");
    // Two parentheses, the dollar sign, 309 digits, 102 commas between the 103 groups and ".00"
    // make 417 characters, so AMOUNT_TEXT_CHARS must be at least 418 with the terminator.
    EXPECT_EQ(shown.size(), 2 + 1 + 309 + 102 + 3u);
}

TEST_F(DisplayFormatting, DueDatesAsShortDateAndTimeWithoutSeconds)
{
    EXPECT_EQ(date_time_of(at(2005, 5, 14, 22, 31, 56)), u"5/14/2005 10:31 PM");
    EXPECT_EQ(date_time_of(at(2005, 5, 14, 0, 0, 0)), u"5/14/2005 12:00 AM");
    EXPECT_EQ(date_time_of(at(2005, 5, 14, 12, 0, 0)), u"5/14/2005 12:00 PM");
    SYSTEMTIME with_noise = at(2005, 5, 14, 22, 31, 56);
    with_noise.wMilliseconds = 999;
    // 14 May 2005 was a Saturday, which is 6; the wrong weekday must not change the text or make
    // the date fail.
    with_noise.wDayOfWeek = 3;
    EXPECT_EQ(date_time_of(with_noise), u"5/14/2005 10:31 PM");

    Nls::set_device_locale("de-DE");
    EXPECT_EQ(date_time_of(at(2005, 5, 14, 0, 0, 0)), u"14.05.2005 00:00");
    Nls::set_device_locale("sv-SE");
    EXPECT_EQ(date_time_of(at(2005, 12, 31, 23, 59, 0)), u"2005-12-31 23:59");
}

TEST_F(DisplayFormatting, LongTextsStayInsideTheHundredCharacterBuffers)
{
    // A user's own pictures can make the texts longer than the buffers.
    std::u16string long_picture = u"'" + std::u16string(120, u'x') + u"' d";
    ASSERT_TRUE(Nls::set_device_override(LOCALE_SSHORTDATE, long_picture));
    ASSERT_TRUE(Nls::set_device_override(LOCALE_SCURRENCY, std::u16string(120, u'$')));

    // One element more than the formatter may use: the mark at index 100 shows a write past the
    // hundredth character.
    WCHAR dest[101];
    dest[100] = u'#';
    formatDateTime(at(2005, 5, 14, 22, 31, 56), dest);
    EXPECT_EQ(dest[100], u'#');
    EXPECT_LT(std::u16string(dest).size(), 100u);

    WCHAR text[101];
    StringCchCopyW(text, 100, TEXT("12.50"));
    text[100] = u'#';
    formatCurrency(text);
    EXPECT_EQ(text[100], u'#');
    EXPECT_EQ(std::u16string(text), u"12.50") << "a currency text that does not fit leaves the number";

    // Now the time is the long part. The date and its space take 10 characters and the time would
    // take 98 (95 letters, a space and "10"), so the text is cut to 99 plus the terminator, with
    // the date kept whole.
    ASSERT_TRUE(Nls::set_device_override(LOCALE_STIMEFORMAT, u"'" + std::u16string(95, u't') + u"' h"));
    Nls::set_device_override(LOCALE_SSHORTDATE, u"M/d/yyyy");
    formatDateTime(at(2005, 5, 14, 22, 31, 56), dest);
    EXPECT_EQ(dest[100], u'#');
    EXPECT_EQ(std::u16string(dest).substr(0, 10), u"5/14/2005 ");
    EXPECT_EQ(std::u16string(dest).size(), 99u);
}

TEST_F(DisplayFormatting, AnInvalidDateLeavesNoGarbage)
{
    WCHAR dest[100];
    // February has no 30th, so the date part comes out empty, while the separating space and the
    // time, formatted on its own, remain.
    formatDateTime(at(2005, 2, 30, 10, 0, 0), dest);
    EXPECT_EQ(std::u16string(dest), u" 10:00 AM");
}

}
