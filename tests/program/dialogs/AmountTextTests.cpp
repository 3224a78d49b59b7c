// The editor's amount reader on formats given directly: group positions of
// several groupings, separators longer than one character, signs, spaces
// and texts no reading takes.
#include <gtest/gtest.h>

#include <string>

#include "AmountText.h"

namespace {

// Sizes run outward from the decimal separator: { 3, 2 } means three digits next to it, then two
// in the group before. The copies and the size loop take no limit, so the arguments must fit the
// arrays in AmountFormat.
AmountFormat formatOf(
    char16_t const* decimal, char16_t const* group, std::initializer_list<int> sizes, bool repeats)
{
    AmountFormat format {};
    lstrcpyW(format.decimalSeparator, decimal);
    lstrcpyW(format.groupSeparator, group);
    for (int size : sizes)
        format.groupSizes[format.groupCount++] = size;
    format.lastGroupRepeats = repeats;
    return format;
}

// Two readings compete, one in the given format and one with a plain decimal point. Both use up
// the German "1.234" whole, so the format wins with 1234; in "3.5" the group lacks digits, the
// format stops at 3 and the longer point reading gives 3.5.
TEST(AmountText, ReadsTheLongerReadingAndTheUsersFormatOnATie)
{
    AmountFormat const us = formatOf(u".", u",", { 3 }, true);
    AmountFormat const german = formatOf(u",", u".", { 3 }, true);
    AmountFormat const indian = formatOf(u".", u",", { 3, 2 }, true);
    // Without repetition the digits left of the one group are unlimited: "1234,567" gives 1234567,
    // but in "1,234,567" the second separator ends the number at 1234.
    AmountFormat const firstGroupOnly = formatOf(u".", u",", { 3 }, false);
    AmountFormat const swissLike = formatOf(u".", u"'", { 3 }, true);
    AmountFormat const longSeparators = formatOf(u"<>", u"::", { 3 }, true);
    // The format holds a no-break space while the row's text has plain ones; they must still
    // match.
    AmountFormat const spaced = formatOf(u",", u"\u00a0", { 3 }, true);
    struct Case {
        char const* name;
        AmountFormat const& format;
        char16_t const* text;
        double amount;
    } const cases[] = {
        { "grouped", us, u"1,234,567.25", 1234567.25 },
        { "leftmost group short", us, u"12,345", 12345 },
        { "group too short ends the number", us, u"1,23", 1 },
        { "group too long ends the number", us, u"1,2345", 1 },
        { "a bad later group keeps the good ones", us, u"1,234,56", 1234 },
        { "no fraction after a cut group", us, u"1,23.5", 1 },
        { "negative", us, u"-1,234.5", -1234.5 },
        { "leading blanks", us, u"  42", 42 },
        { "fraction only", us, u".75", 0.75 },
        { "exponent is longer with a point", us, u"1e3", 1000 },
        { "tie goes to the user's format", german, u"1.234", 1234 },
        { "point reading when the groups do not fit", german, u"3.5", 3.5 },
        { "decimal comma then text", german, u"12,5 Euro", 12.5 },
        { "indian grouping", indian, u"12,34,567.5", 1234567.5 },
        { "indian grouping refuses threes", indian, u"1,234,567", 1234 },
        { "a single group", firstGroupOnly, u"1234,567", 1234567 },
        { "a single group does not repeat", firstGroupOnly, u"1,234,567", 1234 },
        { "apostrophe groups", swissLike, u"1'234.5", 1234.5 },
        { "long separators", longSeparators, u"1::234<>5", 1234.5 },
        { "any space where the group is a space", spaced, u"1 234 567,5", 1234567.5 },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        // No row expects -99, so a reader that returns true without storing an amount fails the
        // comparison.
        double amount = -99;
        ASSERT_TRUE(readAmountText(row.text, row.format, amount));
        EXPECT_DOUBLE_EQ(amount, row.amount);
    }
}

TEST(AmountText, ATextWithoutAFiniteNumberLeavesTheAmount)
{
    AmountFormat const us = formatOf(u".", u",", { 3 }, true);
    // Five hundred nines pass the largest double, about 1.8e308, by digits alone; "1e999" does so
    // by its exponent.
    std::u16string huge(500, u'9');
    for (std::u16string text : { std::u16string(), std::u16string(u"abc"), std::u16string(u"-"),
             std::u16string(u","), std::u16string(u"nan"), std::u16string(u"1e999"), huge }) {
        double amount = 12.5;
        EXPECT_FALSE(readAmountText(text.c_str(), us, amount)) << text.size();
        EXPECT_EQ(amount, 12.5);
    }
}

}
