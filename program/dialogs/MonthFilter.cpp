// The month filter's dialog procedure: a month-and-year picker set to
// listMonth, "Ok" reads it back into listMonth, "Cancel" leaves it.
#include "MonthFilter.h"

#include <aygshell.h>
#include <commctrl.h>

#include "DialogShell.h"
#include "ProgramState.h"
#include "resource.h"

// Edits the global listMonth through one picker: initialisation copies listMonth into the picker,
// and "Ok" copies the picker's value back. Both keys end the dialog with 0, so the result does not
// tell them apart; a choice shows only in listMonth.
static BOOL initMonthFilter(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return FALSE;
    // Without its soft keys the dialog still opens.
    HWND menuBar = createSoftKeyBar(dialog, IDM_MONTH_FILTER);

    HWND picker = GetDlgItem(dialog, IDC_MONTH_PICKER);
    SendMessageW(picker, DTM_SETFORMATW, 0, (LPARAM)TEXT("MMMM / yyyy "));
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&listMonth);
    SendMessageW(GetDlgItem(dialog, IDC_LABEL_1), WM_SETFONT, (WPARAM)labelFont, FALSE);
    overrideBackKey(menuBar);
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
            // The picker writes straight into listMonth, and the date it writes includes a day,
            // which the month-and-year format keeps out of sight.
            SendMessageW(GetDlgItem(dialog, IDC_MONTH_PICKER), DTM_GETSYSTEMTIME, 0, (LPARAM)&listMonth);
            EndDialog(dialog, 0);
            break;
        case IDM_CANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        return TRUE;
    case WM_HOTKEY:
        // The high word of lParam is the virtual key. The back key is handed to the focused
        // control, where it acts as a backspace instead of closing the dialog.
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
