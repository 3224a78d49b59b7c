// initFullScreenDialog, createSoftKeyBar and overrideBackKey.
#include "DialogShell.h"

#include <aygshell.h>

#include "ProgramState.h"

// Sets up a dialog through the shell while it opens. If initFullScreenDialog gives FALSE the
// handle is already dead, so stop there; the bar createSoftKeyBar returns is what overrideBackKey
// needs.
BOOL initFullScreenDialog(HWND dialog)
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
    return TRUE;
}

HWND createSoftKeyBar(HWND dialog, UINT menuBarId)
{
    SHMENUBARINFO bar;
    ZeroMemory(&bar, sizeof(bar));
    bar.cbSize = 36;
    bar.hwndParent = dialog;
    bar.dwFlags = 0;
    bar.nToolBarId = menuBarId;
    bar.hInstRes = moduleInstance;
    if (!SHCreateMenuBar(&bar)) {
        GetLastError();
        return NULL;
    }
    return bar.hwndMB;
}

void overrideBackKey(HWND menuBar)
{
    // The low word picks the flags to change, the high word gives their new values, so both are
    // switched on.
    SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TBACK,
        MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
}
