// The flows behind New > Due, Options > Modify and Options > Delete, and the
// series delete choice (dialog 124) that Delete and the detail view show for
// a member of a series.
#pragma once

#include <windows.h>

void newDueFlow(HWND mainWindow);
void modifyDueFlow(HWND mainWindow);
void deleteDueFlow(HWND mainWindow);

// Runs dialog 124 with the owner: 40078 Whole Series, 40079 Current Record,
// anything else Cancel.
INT_PTR runSeriesDeleteChoice(HWND owner);

// The question before editing a series member.
extern const WCHAR modifySeriesQuestion[];
