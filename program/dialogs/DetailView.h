// The detail view (dialog 111): the selected due field by field, with
// Modify and Delete on its "Options" soft key.
#pragma once

#include <windows.h>

// Does nothing when no row is selected; otherwise loads the due into
// currentDue, shows it, carries out Modify or Delete, refills the main list
// and selects currentDue's row again (the first row after a deletion).
void detailViewFlow(HWND mainWindow);
