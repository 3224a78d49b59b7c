// The detail view's dialog (three columns, eight label and value rows) and
// the flow that acts on the command that closed it.
#include "DetailView.h"

#include <aygshell.h>
#include <commctrl.h>
#include <stdio.h>
#include <strsafe.h>

#include "DialogShell.h"
#include "DueEditor.h"
#include "DueFlows.h"
#include "DueList.h"
#include "DueOperations.h"
#include "Formatting.h"
#include "MainList.h"
#include "ProgramState.h"
#include "RunDialog.h"
#include "SeriesOperations.h"
#include "resource.h"

// Shows the due at the main list's selection mark and carries out the command chosen there.
// detailViewFlow loads the due into currentDue, from which the dialog fills its rows, and the
// dialog itself changes nothing: it closes with a command id as its result. Only then does the
// flow delete the due or open the editor, so those prompts are owned by the main window.
// currentDue must keep its oid throughout, since the update, the deletion and the final
// reselection all rely on it.
static const COLORREF detailBackground = RGB(214, 227, 206);

static void insertColumn(HWND list, int index, int width)
{
    WCHAR header[] = TEXT("Kestrio");
    LVCOLUMNW column;
    ZeroMemory(&column, sizeof(column));
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = width;
    column.pszText = header;
    SendMessageW(list, LVM_INSERTCOLUMNW, index, (LPARAM)&column);
}

static const int labelColumnWidth = 63;

// The value column ends at the list's right edge, so a value too long for
// the screen ends in an ellipsis that can be seen.
static int valueColumnWidth(HWND list)
{
    RECT client;
    GetClientRect(list, &client);
    // The extra 1 is the width of the empty middle column: a client area 240 wide leaves 240 - 63
    // - 1 = 176 for the values. A list narrower than the two fixed columns gives 0 instead of a
    // negative width.
    int width = client.right - client.left - labelColumnWidth - 1;
    return width > 0 ? width : 0;
}

// The insertion sets the label in column 0; the value then goes to column 2 of that same row, and
// column 1 stays empty. Rows must be added in ascending order, because the second message
// addresses the row by number and it has to exist by then.
static void insertRow(HWND list, int row, LPCWSTR label, LPCWSTR value)
{
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = (LPWSTR)label;
    SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);

    LVITEMW text;
    ZeroMemory(&text, sizeof(text));
    text.iSubItem = 2;
    text.pszText = (LPWSTR)value;
    SendMessageW(list, LVM_SETITEMTEXTW, row, (LPARAM)&text);
}

static void fillDetailRows(HWND list)
{
    WCHAR amountText[AMOUNT_TEXT_CHARS];
    formatAmountText(currentDue.amount, amountText, AMOUNT_TEXT_CHARS);
    WCHAR dateText[100];
    formatDateTime(currentDue.dueDate, dateText);

    insertRow(list, 0, TEXT("Title"), currentDue.title);
    insertRow(list, 1, TEXT("Amount"), amountText);
    insertRow(list, 2, TEXT("PayTo"), currentDue.payTo);
    // Only exactly 1 counts as yes, here and for paid below: a stored 2 shows as "No", just as the
    // editor leaves its box unchecked.
    insertRow(list, 3, TEXT("Reminder"), currentDue.remind == 1 ? TEXT("Yes") : TEXT("No"));
    insertRow(list, 4, TEXT("DueDate"), dateText);
    insertRow(list, 5, TEXT("Status"), currentDue.paid == 1 ? TEXT("Paid") : TEXT("Unpaid"));
    insertRow(list, 6, TEXT("Acct. No"), currentDue.accountNo);
    insertRow(list, 7, TEXT("Notes"), currentDue.notes);
}

static BOOL initDetailView(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return FALSE;
    HWND menuBar = createSoftKeyBar(dialog, IDM_DETAIL_VIEW);
    // Modify, Delete and Back arrive as menu commands, so unlike the About box this dialog does
    // not stay open without its bar.
    if (!menuBar) {
        DestroyWindow(dialog);
        return FALSE;
    }

    HWND list = GetDlgItem(dialog, IDC_DETAIL_LIST);
    insertColumn(list, 0, labelColumnWidth);
    insertColumn(list, 1, 1);
    insertColumn(list, 2, valueColumnWidth(list));
    SendMessageW(list, LVM_SETBKCOLOR, 0, detailBackground);
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, detailBackground);
    SendMessageW(list, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
    fillDetailRows(list);

    overrideBackKey(menuBar);
    return TRUE;
}

static INT_PTR CALLBACK detailViewDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return initDetailView(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_DETAIL_MODIFY:
        case IDM_DETAIL_DELETE:
        case IDM_DETAIL_BACK:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        // 0 matches neither command in detailViewFlow, so closing this way just refreshes the main
        // list, as Back does.
        EndDialog(dialog, 0);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(NULL);
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

static void deleteShownDue(HWND mainWindow)
{
    if (currentDue.seriesId == 0) {
        if (askYesNo(mainWindow, TEXT("Are you sure want to delete the due?")))
            deleteDue(currentDue.oid);
        return;
    }
    // A seriesId other than 0 marks a member of a series, so the user picks the scope; a result
    // that is neither of the two ids deletes nothing.
    INT_PTR choice = runSeriesDeleteChoice(mainWindow);
    if (choice == IDM_WHOLE_SERIES)
        deleteSeries(currentDue.seriesId);
    else if (choice == IDM_CURRENT_RECORD)
        deleteDue(currentDue.oid);
}

static void modifyShownDue(HWND mainWindow)
{
    DWORD seriesId = currentDue.seriesId;
    // Asked before the editor opens, and only for a series member. The answer takes effect on
    // Save; leaving the editor otherwise drops it and stores nothing.
    bool wholeSeries = seriesId != 0 && askYesNo(mainWindow, modifySeriesQuestion);
    if (runDueEditor(mainWindow) != IDM_SAVE)
        return;
    // The editor cleared seriesId while opening; the member stays in its series.
    currentDue.seriesId = seriesId;
    updateDue(currentDue);
    if (wholeSeries)
        updateSeries(currentDue);
}

void detailViewFlow(HWND mainWindow)
{
    HWND list = mainScreenList(mainWindow);
    // The mark is -1 when no row has been selected.
    int mark = (int)SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0);
    if (mark < 0)
        return;
    DueListItem* item = rowDataAt(list, mark);
    if (!item)
        return;
    currentDue = loadDue(item->oid);

    switch (runDialog(mainWindow, IDD_DETAIL_VIEW, detailViewDialogProc)) {
    case IDM_DETAIL_DELETE:
        deleteShownDue(mainWindow);
        break;
    case IDM_DETAIL_MODIFY:
        modifyShownDue(mainWindow);
        break;
    default:
        break;
    }

    refillMainScreenList(mainWindow);
    reselectDue(list, currentDue.oid);
}
