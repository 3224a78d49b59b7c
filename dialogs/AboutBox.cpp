// The About box's dialog procedure.
#include "AboutBox.h"

#include <aygshell.h>

#include "../app/ProgramState.h"
#include "../resources/resource.h"

// Sets up a full-screen dialog with the input panel down and a menu bar, and closes it on
// IDM_CLOSE. The Back key is overridden on that bar, so it reaches the dialog procedure as
// WM_HOTKEY and is passed on to the focused window.
static BOOL initAboutBox(HWND dialog)
{
    SHINITDLGINFO init;
    ZeroMemory(&init, sizeof(init));
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = dialog;
    init.dwFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    if (!SHInitDialog(&init)) {
        DestroyWindow(dialog);
        return FALSE;
    }
    SHMENUBARINFO bar;
    ZeroMemory(&bar, sizeof(bar));
    bar.cbSize = 36;
    bar.hwndParent = dialog;
    bar.nToolBarId = IDM_ABOUT;
    bar.hInstRes = moduleInstance;
    if (!SHCreateMenuBar(&bar))
        GetLastError();
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
        MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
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
        // For WM_HOTKEY the high word of lParam holds the virtual key; other hotkeys are
        // swallowed.
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
