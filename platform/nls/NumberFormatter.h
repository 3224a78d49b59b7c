// Number and currency texts: parses the plain number text the format calls
// take, rounds it half away from zero and lays it out with separators,
// grouping and the negative or currency pattern.
#pragma once

#include "Locale.h"

#include <optional>
#include <string>
#include <string_view>

namespace Nls {

// A plain decimal number: sign, integer digits without leading zeros (empty
// for zero) and fraction digits as written.
struct DecimalText {
    bool negative { false };
    std::u16string integer_digits;
    std::u16string fraction_digits;

    // Accepts an optional '-' first, digits and at most one '.', with at
    // least one digit; nothing else (no blanks, no exponent, no '+').
    static std::optional<DecimalText> parse(std::u16string_view);

    // Keeps `digits` fraction digits, rounding half away from zero.
    DecimalText rounded(unsigned digits) const;
    bool is_zero() const;
};

struct NumberLayout {
    unsigned digits { 2 };
    bool leading_zero { true };
    Grouping grouping;
    std::u16string decimal_separator;
    std::u16string thousand_separator;
};

struct NumberPattern {
    NumberLayout layout;
    unsigned negative_order { 1 }; // LOCALE_INEGNUMBER, 0-4
};

struct CurrencyPattern {
    NumberLayout layout;
    unsigned negative_order { 0 }; // LOCALE_INEGCURR, 0-15
    unsigned positive_order { 0 }; // LOCALE_ICURRENCY, 0-3
    std::u16string symbol;
};

NumberPattern number_pattern_of(Locale const&);
CurrencyPattern currency_pattern_of(Locale const&);

// The digits with grouping and decimal separator, without any sign.
std::u16string lay_out_digits(DecimalText const&, NumberLayout const&);

std::u16string format_number(DecimalText const&, NumberPattern const&);
std::u16string format_currency(DecimalText const&, CurrencyPattern const&);

}
