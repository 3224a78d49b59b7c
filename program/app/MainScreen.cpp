// The main screen's dialog procedure: set-up of the soft keys and the list,
// the list's sizing and drawing, the Paid/UnPaid marks and the commands.
#include "MainScreen.h"

#include <aygshell.h>
#include <commctrl.h>

#include "AboutBox.h"
#include "Backup.h"
#include "DetailView.h"
#include "DialogShell.h"
#include "DueFlows.h"
#include "DueList.h"
#include "DueOperations.h"
#include "MainList.h"
#include "MonthFilter.h"
#include "ProgramState.h"
#include "RowDrawing.h"
#include "RunDialog.h"
#include "Schema.h"
#include "SeriesFlows.h"
#include "resource.h"

// The "Options" pop-up; enabling and check marks go through it by command.
static HMENU optionsMenu;

static const COLORREF listBackground = RGB(214, 227, 206);

// The list ends where the "Unpaid" label begins, as the dialog manager laid
// it out from the template in this screen's dialog units, so both totals
// stay whole below the list on every screen (32 pixels at 96 dpi).
static int listHeight(HWND dialog, int clientHeight)
{
    HWND unpaid = GetDlgItem(dialog, IDC_UNPAID);
    if (!unpaid)
        return clientHeight - 32;
    RECT label;
    GetWindowRect(unpaid, &label);
    MapWindowPoints(NULL, dialog, (POINT*)&label, 2);
    return label.top;
}

static DueListItem* selectedDue(HWND dialog)
{
    HWND list = mainScreenList(dialog);
    return rowDataAt(list, (int)SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
}

static void setStatusMarks(bool paid)
{
    CheckMenuItem(optionsMenu, IDM_PAID, MF_BYCOMMAND | (paid ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(optionsMenu, IDM_UNPAID, MF_BYCOMMAND | (paid ? MF_UNCHECKED : MF_CHECKED));
}

static void setUpList(HWND dialog)
{
    HWND list = mainScreenList(dialog);
    SendMessageW(GetDlgItem(dialog, IDC_TOTAL), WM_SETFONT, (WPARAM)listFont, FALSE);
    SendMessageW(GetDlgItem(dialog, IDC_UNPAID), WM_SETFONT, (WPARAM)listFont, FALSE);
    SendMessageW(list, WM_SETFONT, (WPARAM)listFont, FALSE);

    // The image list is never drawn; its 28-pixel height sets the rows'.
    HIMAGELIST images = ImageList_LoadImage(
        moduleInstance, MAKEINTRESOURCEW(IDB_LIST_ROW), 32, 1, RGB(255, 255, 255), IMAGE_BITMAP, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images);

    DWORD extended = (DWORD)SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_FULLROWSELECT);
    SendMessageW(list, LVM_SETBKCOLOR, 0, listBackground);

    WCHAR header[30] = TEXT("Kestrio");
    LVCOLUMNW column;
    ZeroMemory(&column, sizeof(column));
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 165;
    column.pszText = header;
    column.cchTextMax = 30;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
}

static BOOL initMainScreen(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return TRUE;
    HWND menuBar = createSoftKeyBar(dialog, IDM_MAIN);
    if (!menuBar) {
        DestroyWindow(dialog);
        return TRUE;
    }

    optionsMenu = (HMENU)SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_OPTIONS);
    overrideBackKey(menuBar);

    ensureDatabase();
    setUpList(dialog);
    refillMainScreenList(dialog);

    HWND list = mainScreenList(dialog);
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0)
        SendMessageW(list, LVM_SETSELECTIONMARK, 0, 0);
    return TRUE;
}

// Keeps the Status marks and the row commands in step with the selected due.
static void onItemChanged(HWND dialog)
{
    EnableMenuItem(optionsMenu, IDM_MODIFY, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(optionsMenu, IDM_DELETE, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(optionsMenu, IDM_DETAIL_VIEW_CMD, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(optionsMenu, IDM_PAID, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(optionsMenu, IDM_UNPAID, MF_BYCOMMAND | MF_ENABLED);
    DueListItem* item = selectedDue(dialog);
    if (!item)
        return;
    setStatusMarks(item->paid == 1);
}

// "Paid" and "UnPaid": only this due changes, also inside a series; the
// store brings its reminder in line with the new state.
static void setPaidState(HWND dialog, LONG paid)
{
    DueListItem* item = selectedDue(dialog);
    if (!item)
        return;
    currentDue = loadDue(item->oid);
    currentDue.paid = paid;
    setStatusMarks(paid == 1);
    updateDue(currentDue);
    refillMainScreenList(dialog);
    reselectDue(mainScreenList(dialog), currentDue.oid);
}

static void onCommand(HWND dialog, WORD command)
{
    HWND list = mainScreenList(dialog);
    switch (command) {
    case IDM_NEW_DUE:
        newDueFlow(dialog);
        break;
    case IDM_NEW_MONTHLY:
        monthlySeriesFlow(dialog);
        reselectDue(list, currentDue.oid);
        break;
    case IDM_NEW_YEARLY:
        yearlySeriesFlow(dialog);
        reselectDue(list, currentDue.oid);
        break;
    case IDM_BACKUP:
        if (askYesNo(dialog,
                TEXT("The records will be backed up as \"My Documents\\Vantrel.dat\" file. Select Yes to "
                     "continue.")))
            backupDues();
        break;
    case IDM_RESTORE:
        if (askYesNo(dialog,
                TEXT("The records will be restored from \"My Documents\\Vantrel.dat\" file. Select Yes to "
                     "continue."))) {
            restoreDues();
            refillMainScreenList(dialog);
            CheckMenuItem(optionsMenu, IDM_PAID, MF_BYCOMMAND | MF_UNCHECKED);
            CheckMenuItem(optionsMenu, IDM_UNPAID, MF_BYCOMMAND | MF_UNCHECKED);
        }
        break;
    case IDM_PAID:
        setPaidState(dialog, 1);
        break;
    case IDM_UNPAID:
        setPaidState(dialog, 0);
        break;
    case IDM_SHOW_BY_MONTH:
        runDialog(dialog, IDD_MONTH_FILTER, monthFilterDialogProc);
        refillMainScreenList(dialog);
        reselectDue(list, 0);
        break;
    case IDM_DETAIL_VIEW_CMD:
        detailViewFlow(dialog);
        break;
    case IDM_MODIFY: {
        DueListItem* item = selectedDue(dialog);
        if (!item)
            break;
        // The flow refills the list, which frees the row; keep the oid first.
        CEOID oid = item->oid;
        modifyDueFlow(dialog);
        reselectDue(list, oid);
        break;
    }
    case IDM_DELETE:
        deleteDueFlow(dialog);
        reselectDue(list, 0);
        break;
    case IDM_ABOUT_CMD:
        runDialog(dialog, IDD_ABOUT, aboutDialogProc);
        break;
    case IDM_EXIT:
        releaseRowData(list);
        EndDialog(dialog, 0);
        break;
    case IDM_OPTIONS: {
        // The key itself marks the selected due's state; the other mark stays.
        DueListItem* item = selectedDue(dialog);
        if (!item)
            break;
        CheckMenuItem(optionsMenu, item->paid == 1 ? IDM_PAID : IDM_UNPAID, MF_BYCOMMAND | MF_CHECKED);
        break;
    }
    default:
        break;
    }
}

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return initMainScreen(dialog);
    case WM_SIZE:
        MoveWindow(mainScreenList(dialog), 0, 0, LOWORD(lParam), listHeight(dialog, HIWORD(lParam)), FALSE);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(NULL);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_NOTIFY: {
        if (wParam != IDC_DUE_LIST)
            return TRUE;
        NMHDR* header = (NMHDR*)lParam;
        if (header->code == (UINT)LVN_ITEMCHANGED) {
            onItemChanged(dialog);
            return FALSE;
        }
        return handleListCustomDraw(dialog, header);
    }
    case WM_COMMAND:
        onCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}
