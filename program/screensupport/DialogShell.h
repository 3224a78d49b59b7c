// The soft-key shell steps every screen of the program takes while it opens:
// full screen with the input panel down, its soft-key bar, and the Back key
// taken over so it reaches the focused control.
#pragma once

#include <windows.h>

// SHInitDialog full screen with the input panel down. When the shell refuses,
// the dialog is destroyed and the result is FALSE.
BOOL initFullScreenDialog(HWND dialog);

// SHCreateMenuBar with the given menu bar resource. Returns the bar window,
// or NULL after the platform's last error has been fetched and dropped; each
// caller decides whether its dialog can go on without soft keys.
HWND createSoftKeyBar(HWND dialog, UINT menuBarId);

// SHCMBM_OVERRIDEKEY for VK_TBACK, so a Back press reaches the dialog as
// WM_HOTKEY instead of closing it.
void overrideBackKey(HWND menuBar);
