// Layout of number and currency texts for GetNumberFormatW and
// GetCurrencyFormatW.
#include "NumberFormatter.h"

#include <winnls.h>

#include <algorithm>
#include <cassert>

namespace Nls {

std::optional<DecimalText> DecimalText::parse(std::u16string_view text)
{
    DecimalText result;
    size_t i = 0;
    // The sign is accepted only as the very first character; a later '-' falls into the refusing
    // branch of the loop. "-0" parses with negative set, and the formatters hide that sign later.
    if (i < text.size() && text[i] == u'-') {
        result.negative = true;
        ++i;
    }
    bool seen_point = false;
    bool seen_digit = false;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        // Zeros before the first nonzero integer digit count as seen but are not stored: "007"
        // gives "7", and "0.50" gives no integer digits and the fraction "50".
        if (c >= u'0' && c <= u'9') {
            seen_digit = true;
            if (seen_point)
                result.fraction_digits.push_back(c);
            else if (!(c == u'0' && result.integer_digits.empty()))
                result.integer_digits.push_back(c);
        } else if (c == u'.' && !seen_point) {
            // A second point no longer matches this branch, so "1.2.3" is refused.
            seen_point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses the empty text, "-" and ".", which get through the loop without an error. "5." and
    // ".5" pass, as one digit on either side is enough.
    if (!seen_digit)
        return std::nullopt;
    return result;
}

bool DecimalText::is_zero() const
{
    auto zero = [](char16_t c) { return c == u'0'; };
    // all_of is true for an empty string, so a number with no stored digits counts as zero.
    return std::all_of(integer_digits.begin(), integer_digits.end(), zero)
        && std::all_of(fraction_digits.begin(), fraction_digits.end(), zero);
}

DecimalText DecimalText::rounded(unsigned digits) const
{
    DecimalText result = *this;
    // Short fractions are padded with zeros, so the result has exactly `digits` of them: "5"
    // becomes "50" for two. lay_out_digits relies on this, as it appends the fraction unchanged.
    if (result.fraction_digits.size() <= digits) {
        result.fraction_digits.append(digits - result.fraction_digits.size(), u'0');
        return result;
    }
    // The first dropped digit decides alone: 5 or more is at least half, whatever follows. The
    // sign is not looked at, so -2.5 becomes -3 just as 2.5 becomes 3.
    bool round_up = result.fraction_digits[digits] >= u'5';
    result.fraction_digits.resize(digits);
    if (round_up) {
        // Carry through the kept fraction digits into the integer part.
        std::u16string all = result.integer_digits + result.fraction_digits;
        // Adds one to the last kept digit and moves left over nines. For 9.995 at two digits "999"
        // turns into "000" with the carry left over, and the inserted 1 makes "1000". With no kept
        // digits, as for 0.5 at none, the loop is skipped and the text becomes "1".
        size_t i = all.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (all[i] == u'9') {
                all[i] = u'0';
            } else {
                ++all[i];
                carry = false;
            }
        }
        if (carry)
            all.insert(all.begin(), u'1');
        // Splits from the right, because the carry can lengthen only the integer part: "1000" with
        // two digits gives "10" and "00".
        size_t integer_length = all.size() - digits;
        result.integer_digits = all.substr(0, integer_length);
        result.fraction_digits = all.substr(integer_length);
    }
    return result;
}

NumberPattern number_pattern_of(Locale const& locale)
{
    NumberPattern pattern;
    pattern.layout.digits = static_cast<unsigned>(locale.number(LOCALE_IDIGITS));
    pattern.layout.leading_zero = locale.number(LOCALE_ILZERO) != 0;
    // The group sizes come ready as a Grouping, the same form that layout_from_format produces
    // from a caller's number.
    pattern.layout.grouping = locale.grouping(LOCALE_SGROUPING);
    pattern.layout.decimal_separator = *locale.value(LOCALE_SDECIMAL);
    pattern.layout.thousand_separator = *locale.value(LOCALE_STHOUSAND);
    pattern.negative_order = static_cast<unsigned>(locale.number(LOCALE_INEGNUMBER));
    return pattern;
}

CurrencyPattern currency_pattern_of(Locale const& locale)
{
    CurrencyPattern pattern;
    pattern.layout.digits = static_cast<unsigned>(locale.number(LOCALE_ICURRDIGITS));
    // Currency shares LOCALE_ILZERO with plain numbers; the digits, grouping, separators and
    // orders have their own monetary settings.
    pattern.layout.leading_zero = locale.number(LOCALE_ILZERO) != 0;
    pattern.layout.grouping = locale.grouping(LOCALE_SMONGROUPING);
    pattern.layout.decimal_separator = *locale.value(LOCALE_SMONDECIMALSEP);
    pattern.layout.thousand_separator = *locale.value(LOCALE_SMONTHOUSANDSEP);
    pattern.negative_order = static_cast<unsigned>(locale.number(LOCALE_INEGCURR));
    pattern.positive_order = static_cast<unsigned>(locale.number(LOCALE_ICURRENCY));
    pattern.symbol = *locale.value(LOCALE_SCURRENCY);
    return pattern;
}

std::u16string lay_out_digits(DecimalText const& number, NumberLayout const& layout)
{
    // Expects a number already rounded to layout.digits, as format_number and format_currency pass
    // it; the fraction is neither cut nor padded here.
    std::u16string integer = number.integer_digits;
    // Zero has no integer digits, so the leading zero is added here: 0.5 shows as "0.5" or ".5".
    // With no fraction digits the zero is forced, since the result would otherwise be empty.
    if (integer.empty() && (layout.leading_zero || layout.digits == 0))
        integer.push_back(u'0');

    // Split the integer digits into groups from the right.
    std::vector<std::u16string_view> groups;
    // The groups are views into `integer`, so that string must not change from here until the
    // result is built.
    std::u16string_view rest = integer;
    size_t group_index = 0;
    while (!rest.empty()) {
        // Each listed size serves one group, then the last repeats if repeat_last is set. Sizes 3
        // and 2 with repetition split 1234567 into 567, 34 and 12, shown as 12,34,567. A size left
        // at 0 means no further splitting.
        size_t size = 0;
        if (group_index < layout.grouping.sizes.size())
            size = static_cast<size_t>(layout.grouping.sizes[group_index]);
        else if (layout.grouping.repeat_last && !layout.grouping.sizes.empty())
            size = static_cast<size_t>(layout.grouping.sizes.back());
        // The >= matters: 123 with size 3 is taken whole, so no empty group and no separator in
        // front of the number arise.
        if (size == 0 || size >= rest.size()) {
            groups.push_back(rest);
            break;
        }
        groups.push_back(rest.substr(rest.size() - size));
        rest = rest.substr(0, rest.size() - size);
        ++group_index;
    }

    std::u16string result;
    // The groups were collected from the right, so they are joined last to first. The decrement
    // inside the test lets the unsigned index stop after 0.
    for (size_t i = groups.size(); i-- > 0;) {
        result += groups[i];
        if (i > 0)
            result += layout.thousand_separator;
    }
    if (layout.digits > 0) {
        result += layout.decimal_separator;
        result += number.fraction_digits;
    }
    return result;
}

namespace {

    // Concatenation without operator+ chains (which GCC 12 warns about
    // wrongly).
    std::u16string join(std::initializer_list<std::u16string_view> parts)
    {
        std::u16string result;
        for (auto part : parts)
            result += part;
        return result;
    }

    // A value that rounds to zero shows no sign.
    bool shows_negative(DecimalText const& rounded)
    {
        return rounded.negative && !rounded.is_zero();
    }

}

std::u16string format_number(DecimalText const& value, NumberPattern const& pattern)
{
    // Rounding has to come first, because both the digits and the sign decision use the rounded
    // value: -0.004 at two digits prints as "0.00", while -0.006 prints as "-0.01".
    DecimalText rounded = value.rounded(pattern.layout.digits);
    std::u16string digits = lay_out_digits(rounded, pattern.layout);
    if (!shows_negative(rounded))
        return digits;
    switch (pattern.negative_order) {
    case 0:
        return join({ u"(", digits, u")" });
    case 2:
        return join({ u"- ", digits });
    case 3:
        return join({ digits, u"-" });
    case 4:
        return join({ digits, u" -" });
    // Shares its branch with default, so an order outside 0 to 4 coming from the locale's data
    // still gives a leading minus.
    case 1:
    default:
        return join({ u"-", digits });
    }
}

std::u16string format_currency(DecimalText const& value, CurrencyPattern const& pattern)
{
    DecimalText rounded = value.rounded(pattern.layout.digits);
    std::u16string n = lay_out_digits(rounded, pattern.layout);
    std::u16string const& s = pattern.symbol;
    if (!shows_negative(rounded)) {
        // With symbol $ and 1.10 the orders 0 to 3 give $1.10, 1.10$, $ 1.10 and 1.10 $.
        switch (pattern.positive_order) {
        case 1:
            return join({ n, s });
        case 2:
            return join({ s, u" ", n });
        case 3:
            return join({ n, u" ", s });
        case 0:
        default:
            return join({ s, n });
        }
    }
    // The position of the blank and the minus tells the orders apart: 5 gives -1.10$, 8 gives
    // -1.10 $, 12 gives $ -1.10 and 13 gives 1.10- $.
    switch (pattern.negative_order) {
    case 0:
        return join({ u"(", s, n, u")" });
    case 1:
        return join({ u"-", s, n });
    case 2:
        return join({ s, u"-", n });
    case 3:
        return join({ s, n, u"-" });
    case 4:
        return join({ u"(", n, s, u")" });
    case 5:
        return join({ u"-", n, s });
    case 6:
        return join({ n, u"-", s });
    case 7:
        return join({ n, s, u"-" });
    case 8:
        return join({ u"-", n, u" ", s });
    case 9:
        return join({ u"-", s, u" ", n });
    case 10:
        return join({ n, u" ", s, u"-" });
    case 11:
        return join({ s, u" ", n, u"-" });
    case 12:
        return join({ s, u" -", n });
    case 13:
        return join({ n, u"- ", s });
    case 14:
        return join({ u"(", s, u" ", n, u")" });
    // Shares its branch with default, so an unlisted order is shown in parentheses and still reads
    // as negative.
    case 15:
    default:
        return join({ u"(", n, u" ", s, u")" });
    }
}

}
