// The main screen (dialog 109): one month's dues with their totals, the
// "New" and "Options" soft keys, and the routing of every menu command to
// the flow that does the work.
#pragma once

#include <windows.h>

// The main screen's dialog procedure, run modally by WinMain.
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
