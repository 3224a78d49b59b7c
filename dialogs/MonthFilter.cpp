// The month filter's dialog procedure: a month-and-year picker set to
// listMonth, "Ok" reads it back into listMonth, "Cancel" leaves it.
#include "MonthFilter.h"

#include <aygshell.h>
#include <commctrl.h>

#include "../app/ProgramState.h"
#include "../resources/resource.h"

// Lets the user pick a month, with the shared listMonth as both input and output. Initialisation
// loads it into the picker, and IDM_FILTER_OK writes the picker's value back before the dialog
// ends. Back is overridden on the menu bar, arrives as WM_HOTKEY and goes to the focused window.
static BOOL initMonthFilter(HWND dialog)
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
    bar.nToolBarId = IDM_MONTH_FILTER;
    bar.hInstRes = moduleInstance;
    if (!SHCreateMenuBar(&bar))
        GetLastError();

    HWND picker = GetDlgItem(dialog, IDC_MONTH_PICKER);
    // Shows the full month name and four-digit year without a day, so May 2005 reads "May / 2005
    // ".
    SendMessageW(picker, DTM_SETFORMATW, 0, (LPARAM)TEXT("MMMM / yyyy "));
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&listMonth);
    SendMessageW(GetDlgItem(dialog, IDC_LABEL_1), WM_SETFONT, (WPARAM)labelFont, FALSE);
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
        MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return TRUE;
}

INT_PTR CALLBACK monthFilterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return initMonthFilter(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_FILTER_OK:
            // Must run while the picker still exists, as nothing else saves the choice.
            SendMessageW(GetDlgItem(dialog, IDC_MONTH_PICKER), DTM_GETSYSTEMTIME, 0, (LPARAM)&listMonth);
            EndDialog(dialog, 0);
            break;
        case IDM_CANCEL:
            // Ends with 0 just as Ok does, so the dialog's result does not tell the two apart;
            // only listMonth can differ.
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
