// The user's currency text of an amount and the short date and time of a
// due date, in the device's regional settings.
#pragma once

#include <windows.h>

// text: a buffer of at least 100 wide characters holding a number as
// "%.2lf" writes it; on return it holds the currency text instead (or the
// number unchanged when the platform cannot format it).
void formatCurrency(WCHAR* text);

// text: a buffer of 100 wide characters; receives the amount's currency
// text: the amount written with "%.2lf", then through formatCurrency.
void formatAmount(double amount, WCHAR* text);

// dest: a buffer of 100 wide characters; receives the short date, one blank
// and the time of day without seconds.
void formatDateTime(SYSTEMTIME time, WCHAR* dest);
