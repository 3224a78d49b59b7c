// The main screen (dialog 109): one month's dues with their totals, the
// "New" and "Options" soft keys, and the routing of every menu command to
// the flow that does the work.
#pragma once

#include <windows.h>
#include <windbase.h>

// The main screen's dialog procedure, run modally by WinMain.
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Selects the row of the due with that oid (the first row when oid is 0 or
// not listed), gives it the selected state and gives the keyboard focus to
// the list's parent window. An empty list keeps no selection mark.
void reselectDue(HWND list, CEOID oid);
