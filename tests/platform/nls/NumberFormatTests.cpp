// GetCurrencyFormatW and GetNumberFormatW: each locale's own layout, every
// currency pattern, grouping, rounding half away from zero, the documented
// failures and the buffer rules.
#include "NlsTestSupport.h"

namespace {

// Passes the value as text, as the call takes it. A null format leaves the layout to the locale;
// flags of 0 let the device's overrides apply. A failure is recorded and gives "<failed>", so the
// caller's comparison fails too.
std::u16string currency(LCID locale, char16_t const* value, CURRENCYFMTW const* format = nullptr)
{
    WCHAR buffer[100];
    int written = GetCurrencyFormatW(locale, 0, value, format, buffer, 100);
    EXPECT_GT(written, 0) << utf8(value) << " error " << GetLastError();
    return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// The same for GetNumberFormatW, whose format has no symbol and no positive pattern.
std::u16string number(LCID locale, char16_t const* value, NUMBERFMTW const* format = nullptr)
{
    WCHAR buffer[100];
    int written = GetNumberFormatW(locale, 0, value, format, buffer, 100);
    EXPECT_GT(written, 0) << utf8(value) << " error " << GetLastError();
    return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// value is written with a point and without grouping whatever the locale; only expected is in the
// locale's own form.
struct LocaleCurrencyCase {
    char const* locale;
    char16_t const* value;
    char16_t const* expected;
};

// Each locale's currency settings: symbol and its place, separators,
// grouping, number of decimals, negative pattern.
LocaleCurrencyCase const locale_currency_cases[] = {
    { "en-US", u"12.50", u"$12.50" },
    { "en-US", u"1000.00", u"$1,000.00" },
    { "en-US", u"0.00", u"$0.00" },
    { "en-US", u"-12.50", u"($12.50)" },
    { "en-US", u"1234567.89", u"$1,234,567.89" },
    { "en-US", u"123", u"$123.00" },
    { "en-GB", u"-5.00", u"-\u00A35.00" },
    { "en-GB", u"1234.5", u"\u00A31,234.50" },
    { "de-DE", u"1234.50", u"1.234,50 \u20AC" },
    { "de-DE", u"-1234.50", u"-1.234,50 \u20AC" },
    { "fr-FR", u"1234.50", u"1\u00A0234,50 \u20AC" },
    { "fr-FR", u"-0.50", u"-0,50 \u20AC" },
    { "es-ES", u"-1234.50", u"-1.234,50 \u20AC" },
    { "it-IT", u"1234.50", u"\u20AC 1.234,50" },
    { "it-IT", u"-1.00", u"-\u20AC 1,00" },
    { "nl-NL", u"1234.50", u"\u20AC 1.234,50" },
    { "nl-NL", u"-1.00", u"\u20AC -1,00" },
    { "pt-BR", u"1234.50", u"R$ 1.234,50" },
    { "pt-BR", u"-1.00", u"-R$ 1,00" },
    { "sv-SE", u"1234.50", u"1.234,50 kr" },
    { "sv-SE", u"-1234.50", u"-1.234,50 kr" },
    // A locale without decimals drops the fraction, rounding it.
    { "ja-JP", u"12.50", u"\u00A513" },
    { "ja-JP", u"12.49", u"\u00A512" },
    { "ja-JP", u"-1000.00", u"-\u00A51,000" },
    { "ja-JP", u"0.00", u"\u00A50" },
};

TEST(NlsNumberFormat, EachLocaleWritesItsOwnCurrency)
{
    // For de-DE, "-1234.50" is grouped as 1.234,50 without its sign, and the negative pattern then
    // puts the minus in front and the symbol after a space.
    for (auto const& row : locale_currency_cases) {
        EXPECT_EQ(utf8(currency(lcid_of(row.locale), row.value)), utf8(row.expected))
            << row.locale << " " << utf8(row.value);
    }
}

// With two decimals, 0.005 goes up to 0.01 and 0.0049 down to 0.00. A carry can run through all
// the digits and open a new group: 999999.995 becomes $1,000,000.00, so grouping has to follow
// rounding. The sign has to be judged after rounding too, or -0.004 would show as a negative zero.
TEST(NlsNumberFormat, RoundsHalfAwayFromZero)
{
    struct Case {
        char16_t const* value;
        char16_t const* expected;
    };
    // Decimal rounding of the text, not of a double: 2.675 is 2.67499... as
    // a double but rounds up here.
    Case const cases[] = {
        { u"0.005", u"$0.01" },
        { u"-0.005", u"($0.01)" },
        { u"0.0049", u"$0.00" },
        { u"2.675", u"$2.68" },
        { u"9.995", u"$10.00" },
        { u"999999.995", u"$1,000,000.00" },
        { u"-999.999", u"($1,000.00)" },
        // Rounding to zero shows no negative pattern.
        { u"-0.004", u"$0.00" },
        { u"-0.00", u"$0.00" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, row.value)), utf8(row.expected)) << utf8(row.value);
}

TEST(NlsNumberFormat, EveryNegativeCurrencyPattern)
{
    // The index is the pattern's number. These sixteen are the whole range, as ArgumentFailures
    // has 16 refused.
    char16_t const* const expected[16] = {
        u"($1.1)",
        u"-$1.1",
        u"$-1.1",
        u"$1.1-",
        u"(1.1$)",
        u"-1.1$",
        u"1.1-$",
        u"1.1$-",
        u"-1.1 $",
        u"-$ 1.1",
        u"1.1 $-",
        u"$ 1.1-",
        u"$ -1.1",
        u"1.1- $",
        u"($ 1.1)",
        u"(1.1 $)",
    };
    // The format structures take pointers to writable text, so the separators and the symbol are
    // arrays and not literals. They must outlive every call that uses the format.
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    WCHAR symbol[] = u"$";
    for (UINT order = 0; order < 16; ++order) {
        // One decimal, a leading zero and groups of three; order is the negative pattern and the 0
        // after it the positive one.
        CURRENCYFMTW format { 1, 1, 3, decimal, thousand, order, 0, symbol };
        EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, u"-1.1", &format)), utf8(expected[order])) << order;
    }
}

TEST(NlsNumberFormat, EveryPositiveCurrencyPattern)
{
    char16_t const* const expected[4] = { u"$1.1", u"1.1$", u"$ 1.1", u"1.1 $" };
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    WCHAR symbol[] = u"$";
    for (UINT order = 0; order < 4; ++order) {
        // Here the two patterns change places: order is the positive one, and the negative one
        // stays 0, which a positive value does not use.
        CURRENCYFMTW format { 1, 1, 3, decimal, thousand, 0, order, symbol };
        EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, u"1.1", &format)), utf8(expected[order])) << order;
    }
}

TEST(NlsNumberFormat, EveryNegativeNumberPattern)
{
    // Plain numbers have their own, shorter list, and the numbers don't carry over from currency:
    // 4 is "1.1 -" here but "(1.1$)" there.
    char16_t const* const expected[5] = { u"(1.1)", u"-1.1", u"- 1.1", u"1.1-", u"1.1 -" };
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    for (UINT order = 0; order < 5; ++order) {
        NUMBERFMTW format { 1, 1, 3, decimal, thousand, order };
        EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"-1.1", &format)), utf8(expected[order])) << order;
    }
}

TEST(NlsNumberFormat, GroupingFromFormatStructure)
{
    struct Case {
        UINT grouping;
        char16_t const* expected;
    };
    // The digits of the number are group sizes, read from the left and applied from the decimal
    // separator outwards, and the last one repeats: 32 cuts off 789, then 56, 34 and 12. A 0 at
    // the end stops the repeating, so 30 cuts off 789 and leaves 123456 whole, and 320 leaves 1234
    // after 789 and 56. A 0 alone means no grouping.
    Case const cases[] = {
        { 0, u"123456789.00" },
        { 3, u"123,456,789.00" },
        { 32, u"12,34,56,789.00" },
        { 30, u"123456,789.00" },
        { 320, u"1234,56,789.00" },
        { 2, u"1,23,45,67,89.00" },
    };
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    for (auto const& row : cases) {
        NUMBERFMTW format { 2, 1, row.grouping, decimal, thousand, 1 };
        EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"123456789", &format)), utf8(row.expected))
            << row.grouping;
    }
}

TEST_F(NlsTest, GroupingFromLocaleText)
{
    // In the text form the ending works the other way round: a final 0 makes the last size repeat,
    // and without it the groups stop. So "3;0" does what 3 does in the structure, and "3" does
    // what 30 does there.
    struct Case {
        char16_t const* grouping;
        char16_t const* expected;
    };
    // The examples of LOCALE_SGROUPING's documentation.
    Case const cases[] = {
        { u"3;0", u"$3,000,000,000,000.00" },
        { u"3;2;0", u"$30,00,00,00,00,000.00" },
        { u"3", u"$3000000000,000.00" },
        { u"3;2", u"$30000000,00,000.00" },
        { u"0", u"$3000000000000.00" },
    };
    for (auto const& row : cases) {
        // Each row overwrites the override of the row before, and the fixture clears the last one.
        // Only the currency grouping is changed, so the symbol and the decimals stay those of
        // en-US.
        ASSERT_TRUE(Nls::set_device_override(LOCALE_SMONGROUPING, row.grouping));
        EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, u"3000000000000")), utf8(row.expected))
            << utf8(row.grouping);
    }
}

TEST(NlsNumberFormat, NumberUsesLocaleDigitsAndLeadingZero)
{
    EXPECT_EQ(utf8(number(lcid_of("en-US"), u"1234.5")), "1,234.50");
    // The minus stands directly before the digits, the locale's own negative number pattern, which
    // is set apart from the currency one.
    EXPECT_EQ(utf8(number(lcid_of("de-DE"), u"-1234.5")), "-1.234,50");
    EXPECT_EQ(utf8(number(lcid_of("fr-FR"), u"1234567")), utf8(u"1\u00A0234\u00A0567,00"));
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    // The second field, 0, turns the leading zero off. That removes the zero from 0.5 as well as
    // adding none to .5.
    NUMBERFMTW no_leading_zero { 2, 0, 3, decimal, thousand, 1 };
    EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"0.5", &no_leading_zero)), ".50");
    EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u".5", &no_leading_zero)), ".50");
    NUMBERFMTW no_digits { 0, 0, 3, decimal, thousand, 1 };
    // Without decimals and without a leading zero, 0.4 would leave nothing to write, so a single 0
    // is still given.
    EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"0.4", &no_digits)), "0");
    // 1234.5 lies exactly halfway and goes away from zero to 1235.
    EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"1234.5", &no_digits)), "1,235");
    // Extra zeros at the front of the text are dropped and don't count as digits to be grouped.
    EXPECT_EQ(utf8(number(LOCALE_USER_DEFAULT, u"007.25")), "7.25");
}

TEST(NlsNumberFormat, InvalidNumberTextFails)
{
    // Accepted text is an optional minus, then ASCII digits with at most one point and at least
    // one digit. Spaces, a plus, an exponent and group separators are therefore refused. The last
    // row is the full-width digit one, which a test for any Unicode digit would let through.
    char16_t const* const invalid[] = {
        u"",
        u"-",
        u".",
        u"-.",
        u"1.2.3",
        u"1e5",
        u" 1",
        u"1 ",
        u"+1",
        u"1,000",
        u"abc",
        u"inf",
        u"1.#INF",
        u"nan",
        u"--1",
        u"1-",
        u"\uFF11",
    };
    for (auto const* text : invalid) {
        WCHAR buffer[100];
        SetLastError(0);
        EXPECT_EQ(GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, text, nullptr, buffer, 100), 0) << utf8(text);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << utf8(text);
        // Cleared again between the two calls, since both fail with the same code and the second
        // check could otherwise pass on the first call's error.
        SetLastError(0);
        EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, text, nullptr, buffer, 100), 0) << utf8(text);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << utf8(text);
    }
}

TEST(NlsNumberFormat, BufferRules)
{
    // "$1,000.00" is 9 characters, 10 with the terminator.
    EXPECT_EQ(GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, u"1000", nullptr, nullptr, 0), 10);
    WCHAR buffer[16];
    // The filler serves both the refused and the accepted call below: whatever lies past the given
    // size must still be '#'.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(0);
    EXPECT_EQ(GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, u"1000", nullptr, buffer, 9), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[9], u'#') << "wrote past the given size";
    EXPECT_EQ(GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, u"1000", nullptr, buffer, 10), 10);
    EXPECT_EQ(utf8(buffer), "$1,000.00");
    // A size of 10 allows indexes 0 to 9, so the exact fit may not touch this one.
    EXPECT_EQ(buffer[10], u'#');

    // "1.00" is 4 characters, 5 with the terminator, so the 4 units given below are one too few.
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1", nullptr, nullptr, 0), 5);
    SetLastError(0);
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1", nullptr, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(NlsNumberFormat, ArgumentFailures)
{
    WCHAR buffer[100];
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    WCHAR symbol[] = u"$";
    struct Case {
        char const* name;
        int result;
        DWORD error;
    };
    // Each bad format differs from good in one field, so its refusal can be put down to that
    // field. Negative pattern 16 and positive pattern 4 are each one past the last valid number.
    CURRENCYFMTW good { 2, 1, 3, decimal, thousand, 0, 0, symbol };
    CURRENCYFMTW bad_negative { 2, 1, 3, decimal, thousand, 16, 0, symbol };
    CURRENCYFMTW bad_positive { 2, 1, 3, decimal, thousand, 0, 4, symbol };
    CURRENCYFMTW no_symbol { 2, 1, 3, decimal, thousand, 0, 0, nullptr };
    CURRENCYFMTW too_many_digits { 10, 1, 3, decimal, thousand, 0, 0, symbol };
    // Returns the result with the error, because a result of 0 alone does not tell the kinds of
    // failure apart. The error is cleared first, so it can only come from this call.
    auto run = [&](CURRENCYFMTW const* format, DWORD flags, LCID locale, LPCWSTR value) {
        SetLastError(0);
        int result = GetCurrencyFormatW(locale, flags, value, format, buffer, 100);
        return std::pair { result, GetLastError() };
    };
    std::pair<int, DWORD> const invalid_parameter { 0, ERROR_INVALID_PARAMETER };
    std::pair<int, DWORD> const invalid_flags { 0, ERROR_INVALID_FLAGS };
    EXPECT_EQ(run(&bad_negative, 0, LOCALE_USER_DEFAULT, u"1"), invalid_parameter);
    EXPECT_EQ(run(&bad_positive, 0, LOCALE_USER_DEFAULT, u"1"), invalid_parameter);
    EXPECT_EQ(run(&no_symbol, 0, LOCALE_USER_DEFAULT, u"1"), invalid_parameter);
    EXPECT_EQ(run(&too_many_digits, 0, LOCALE_USER_DEFAULT, u"1"), invalid_parameter);
    // A null value fails as a parameter error, just like text that is not a number.
    EXPECT_EQ(run(nullptr, 0, LOCALE_USER_DEFAULT, nullptr), invalid_parameter);
    EXPECT_EQ(run(nullptr, 0, 0x0401, u"1"), invalid_parameter) << "a locale the device does not have";
    // The flag chooses between the locale's own and overridden values, and a caller's format
    // replaces both, so the two together are refused. With a null format the same flag is valid,
    // as the next test shows.
    EXPECT_EQ(run(&good, LOCALE_NOUSEROVERRIDE, LOCALE_USER_DEFAULT, u"1"), invalid_flags);
    EXPECT_EQ(run(nullptr, 0x1, LOCALE_USER_DEFAULT, u"1"), invalid_flags);
    // "$1.00" is 5 characters, 6 with the terminator. Only the result is compared, as the last
    // error has no meaning after a success.
    EXPECT_EQ(run(&good, 0, LOCALE_USER_DEFAULT, u"1").first, 6);
}

TEST_F(NlsTest, UserDefaultFollowsTheDeviceLocaleAndItsOverrides)
{
    ASSERT_TRUE(Nls::set_device_locale("de-DE"));
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
    EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, u"-1234.5")), utf8(u"-1.234,50 \u20AC"));

    ASSERT_TRUE(Nls::set_device_override(LOCALE_SCURRENCY, u"EUR"));
    // Pattern 12 is "$ -1.1", so with the new symbol the text becomes "EUR -1.234,50". The
    // separators and decimals are not overridden and stay those of de-DE.
    ASSERT_TRUE(Nls::set_device_override(LOCALE_INEGCURR, u"12"));
    EXPECT_EQ(utf8(currency(LOCALE_USER_DEFAULT, u"-1234.5")), "EUR -1.234,50");
    // The device locale's own identifier carries the overrides too, unless
    // the caller asks for the locale's own values.
    EXPECT_EQ(utf8(currency(0x0407, u"-1234.5")), "EUR -1.234,50");
    WCHAR buffer[100];
    ASSERT_GT(
        GetCurrencyFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, u"-1234.5", nullptr, buffer, 100), 0);
    EXPECT_EQ(utf8(buffer), utf8(u"-1.234,50 \u20AC"));
    // Another locale keeps its built-in values.
    EXPECT_EQ(utf8(currency(lcid_of("en-US"), u"-1234.5")), "($1,234.50)");

    // An override is checked when it is set, so a bad one never reaches the formatting calls: 16
    // is past the last pattern, x is no number, "3;;0" has an empty group size, and 0x7777 is a
    // type GetLocaleInfoW refuses too.
    EXPECT_FALSE(Nls::set_device_override(LOCALE_INEGCURR, u"16"));
    EXPECT_FALSE(Nls::set_device_override(LOCALE_ICURRDIGITS, u"x"));
    EXPECT_FALSE(Nls::set_device_override(LOCALE_SMONGROUPING, u"3;;0"));
    EXPECT_FALSE(Nls::set_device_override(0x7777, u"1"));
}

}
