// The user's currency text of an amount and the short date and time of a
// due date, in the device's regional settings.
#pragma once

#include <windows.h>

// text: a buffer of at least 100 wide characters holding a number as
// "%.2lf" writes it; on return it holds the currency text instead (or the
// number unchanged when the platform cannot format it).
void formatCurrency(WCHAR* text);

// Room for the currency text of any finite amount: the largest double has
// 309 integer digits, and with its group separators, decimals, symbol and
// negative pattern it stays well below this.
#define AMOUNT_TEXT_CHARS 720

// Writes the amount's currency text into text (cch wide characters): the
// amount written with "%.2lf", all its digits, in the user's currency
// format. A sum that is no finite number (totals of huge amounts) is shown
// as "Too large to show". Where the currency text does not fit cch, the
// amount is written with a point and an exponent instead, never cut.
void formatAmountText(double amount, WCHAR* text, size_t cch);

// text: a buffer of 100 wide characters; formatAmountText into it.
void formatAmount(double amount, WCHAR* text);

// dest: a buffer of 100 wide characters; receives the short date, one blank
// and the time of day without seconds.
void formatDateTime(SYSTEMTIME time, WCHAR* dest);
