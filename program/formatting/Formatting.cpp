// formatCurrency, formatAmountText and formatDateTime over the platform's
// regional formatting calls.
#include "Formatting.h"

#include <strsafe.h>

#define FORMAT_CHARS 100

void formatCurrency(WCHAR* text)
{
    WCHAR currency[FORMAT_CHARS];
    // A text the platform cannot format (an infinite amount) stays as it is
    // rather than being replaced by an unwritten buffer.
    if (GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, text, NULL, currency, FORMAT_CHARS) == 0)
        return;
    StringCchCopyW(text, FORMAT_CHARS, currency);
}

void formatAmountText(double amount, WCHAR* text, size_t cch)
{
    // A finite number minus itself is 0; NaN and the infinities are not.
    if (amount - amount != 0.0) {
        StringCchCopyW(text, cch, TEXT("Too large to show"));
        return;
    }
    WCHAR number[AMOUNT_TEXT_CHARS];
    StringCchPrintfW(number, AMOUNT_TEXT_CHARS, TEXT("%.2lf"), amount);
    if (GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, number, NULL, text, (int)cch) != 0)
        return;
    // Too long for the caller's buffer: a shorter text that is still the
    // amount, rather than its first digits.
    StringCchPrintfW(text, cch, TEXT("%.15lg"), amount);
}

void formatAmount(double amount, WCHAR* text)
{
    formatAmountText(amount, text, FORMAT_CHARS);
}

void formatDateTime(SYSTEMTIME time, WCHAR* dest)
{
    WCHAR part[FORMAT_CHARS];
    WCHAR result[FORMAT_CHARS];

    part[0] = 0;
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, NULL, part, FORMAT_CHARS);
    StringCchCopyW(result, FORMAT_CHARS, part);
    StringCchCatW(result, FORMAT_CHARS, TEXT(" "));

    part[0] = 0;
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, NULL, part, FORMAT_CHARS);
    StringCchCatW(result, FORMAT_CHARS, part);

    StringCchCopyW(dest, FORMAT_CHARS, result);
}
