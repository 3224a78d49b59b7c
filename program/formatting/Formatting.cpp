// formatCurrency, formatAmount and formatDateTime over the platform's
// regional formatting calls, every text built in a 100-character buffer.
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

void formatAmount(double amount, WCHAR* text)
{
    StringCchPrintfW(text, FORMAT_CHARS, TEXT("%.2lf"), amount);
    formatCurrency(text);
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
