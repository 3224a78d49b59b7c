// The process-wide values every screen shares: the module instance handle,
// the two fonts, the month the main list shows, the due the flows edit and
// the flags and counts the series pages hand to the editor and the flows.
// All live until the process ends; resetProgramState gives a fresh start.
#pragma once

#include "DueRecord.h"
#include <windows.h>

// The main screen's window class; a running copy is found by it.
extern const WCHAR mainWindowClass[];

// The instance handed to WinMain; every resource is loaded through it.
extern HINSTANCE moduleInstance;

// 11-point semi-bold font for the editing dialogs' labels.
extern HFONT labelFont;

// 8-point semi-bold font for the main list and its two total labels.
extern HFONT listFont;

// The month whose dues the main list shows; only wMonth and wYear count.
extern SYSTEMTIME listMonth;

// The one due through which the flows hand a due to the editor and the store.
extern DueRecord currentDue;

// Set to 1 by the series pages just before they open the editor: the date
// picker is then disabled for that one opening. The editor clears it.
extern LONG lockDueDate;

// Months from the starting to the ending month, set by the monthly page.
extern LONG seriesMonthCount;

// The ending year, set by the yearly page.
extern LONG seriesEndYear;

// Between two runs of the program in one host process (the device keeps the
// program linked in, so its globals outlive a run): lets go of what the last
// run held (its two fonts and its main window class), as the end of its
// process would, and puts every value above and the reminder scheduler back
// to their static initialisation, the scheduler first, then currentDue.
// GUI thread only, with no window of the program left.
void resetProgramState();
