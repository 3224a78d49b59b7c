// The main list's handle, refill and reselection, and the program's Yes/No
// question: the one copy the main screen and every flow call.
#include "MainList.h"

#include <commctrl.h>

#include "DueList.h"
#include "resource.h"

HWND mainScreenList(HWND mainWindow)
{
    return GetDlgItem(mainWindow, IDC_DUE_LIST);
}

void refillMainScreenList(HWND mainWindow)
{
    refillDueList(
        mainScreenList(mainWindow), GetDlgItem(mainWindow, IDC_TOTAL), GetDlgItem(mainWindow, IDC_UNPAID));
}

void reselectDue(HWND list, CEOID oid)
{
    int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    if (count > 0) {
        int index = 0;
        if (oid != 0) {
            for (int row = 0; row < count; ++row) {
                DueListItem* item = rowDataAt(list, row);
                if (item && item->oid == oid) {
                    index = row;
                    break;
                }
            }
        }
        SendMessageW(list, LVM_SETSELECTIONMARK, 0, index);
        LVITEMW state;
        ZeroMemory(&state, sizeof(state));
        // Selected and focused alike, so the arrows move on from the row
        // that is drawn as selected.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, index, (LPARAM)&state);
        // The refill before this put the list back at its top; the changed
        // row comes back into view (a row already in view stays put).
        SendMessageW(list, LVM_ENSUREVISIBLE, index, FALSE);
    }
    HWND parent = GetParent(list);
    if (parent)
        SetFocus(parent);
}

bool askYesNo(HWND owner, LPCWSTR question)
{
    return MessageBoxW(owner, question, TEXT("Vantrel"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}
