// The month filter (dialog 120): picks the month and year the main list
// shows by replacing listMonth on "Ok". Ends with 0 in every case.
#pragma once

#include <windows.h>

INT_PTR CALLBACK monthFilterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
