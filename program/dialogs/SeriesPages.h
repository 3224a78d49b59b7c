// The pages that ask for a series' recurrence: the monthly page (dialog 116)
// and the yearly page (dialog 118), soft keys "Next" and "Cancel". "Next"
// opens the editor with the first member's date fixed.
#pragma once

#include <windows.h>

// Sets the label's text to the ordinal suffix of the date's day of month.
void setDaySuffix(HWND label, const SYSTEMTIME* date);

// 40023 when "Next" was chosen and the editor saved, 40064 when the editor
// was cancelled, 0 for the page's own "Cancel".
INT_PTR runMonthlyPage(HWND owner);
INT_PTR runYearlyPage(HWND owner);
