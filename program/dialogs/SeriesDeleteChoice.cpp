// The series delete choice (dialog 124): the "Delete" soft key offers
// "Whole Series" and "Current Record", the other key cancels.
#include "DueFlows.h"

#include <aygshell.h>

#include "DialogShell.h"
#include "ProgramState.h"
#include "RunDialog.h"
#include "resource.h"

// Asks how much of a series to delete and leaves the deleting to the caller. runSeriesDeleteChoice
// runs the dialog modally; its procedure ends it with the number of the chosen command, or with 0
// for "Cancel", and that number is the function's result.
static BOOL initSeriesDeleteChoice(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return FALSE;
    // Without its soft keys the dialog still opens.
    HWND menuBar = createSoftKeyBar(dialog, IDM_SERIES_DELETE);
    SendMessageW(GetDlgItem(dialog, IDC_LABEL_1), WM_SETFONT, (WPARAM)labelFont, FALSE);
    overrideBackKey(menuBar);
    return TRUE;
}

static INT_PTR CALLBACK seriesDeleteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return initSeriesDeleteChoice(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_WHOLE_SERIES:
            EndDialog(dialog, IDM_WHOLE_SERIES);
            break;
        case IDM_CURRENT_RECORD:
            EndDialog(dialog, IDM_CURRENT_RECORD);
            break;
        case IDM_CANCEL:
            EndDialog(dialog, 0);
            break;
        default:
            break;
        }
        // Any other command is reported as handled too, but leaves the dialog open.
        return TRUE;
    case WM_HOTKEY:
        // Only the back key is passed on, to the control with the focus; other hot keys are
        // swallowed.
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR runSeriesDeleteChoice(HWND owner)
{
    return runDialog(owner, IDD_SERIES_DELETE, seriesDeleteDialogProc);
}
