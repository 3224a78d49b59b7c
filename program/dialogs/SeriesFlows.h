// New > Monthly and New > Yearly: a page for the recurrence, the editor for
// the shared fields, then one due per month or per year with one series id.
#pragma once

#include <windows.h>

// Both refill the main list and leave currentDue reset; the main screen
// then selects the first row.
void monthlySeriesFlow(HWND mainWindow);
void yearlySeriesFlow(HWND mainWindow);
