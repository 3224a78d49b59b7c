// Reading an amount the user typed: in the user's regional number format
// (its decimal separator, its group separator at group positions) or with a
// point, whichever reads more of the text.
#pragma once

#include <windows.h>

// The separators and grouping of the user's number format, as
// GetLocaleInfoW gives them.
struct AmountFormat {
    WCHAR decimalSeparator[8];
    WCHAR groupSeparator[8];
    // Group sizes from the right, as LOCALE_SGROUPING lists them ("3;0" is
    // {3} repeated, "3;2;0" is {3, 2} with 2 repeated, "3" a single group).
    int groupSizes[8];
    int groupCount;
    BOOL lastGroupRepeats;
};

// The user's format (LOCALE_USER_DEFAULT); a value the platform cannot give
// falls back to a point, a comma and groups of three.
void userAmountFormat(AmountFormat& format);

// Reads the number that text begins with, in two readings: the user's
// format and the "%lf" reading with a point. The reading that takes the
// longer part of the text wins; on a tie the user's format does, so
// "1.234" in a locale that groups with points is 1234. FALSE when neither
// reading finds a number or the number is not finite; amount is then left
// as it was.
BOOL readAmountText(LPCWSTR text, const AmountFormat& format, double& amount);
