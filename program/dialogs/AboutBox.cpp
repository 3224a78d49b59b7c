// The About box's dialog procedure.
#include "AboutBox.h"

#include <aygshell.h>

#include "DialogShell.h"
#include "ProgramState.h"
#include "resource.h"

// Setup takes the full screen, adds the soft-key bar and overrides the Back key through it; the
// procedure then ends the dialog with 0 on IDM_CLOSE alone. Other commands are absorbed, and a
// Back hot key goes on to the focused window.
static BOOL initAboutBox(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return FALSE;
    // Without its soft keys the dialog still opens.
    HWND menuBar = createSoftKeyBar(dialog, IDM_ABOUT);
    overrideBackKey(menuBar);
    return TRUE;
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return initAboutBox(dialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_CLOSE)
            EndDialog(dialog, 0);
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
