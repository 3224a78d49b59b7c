// The About box (dialog 125): product name, version and contact lines,
// closed only by its "Close" soft key. Ends with 0.
#pragma once

#include <windows.h>

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
