// New, modify and delete of single dues and series members, run on top of
// the main screen through currentDue, the editor and the store.
#include "DueFlows.h"

#include <commctrl.h>

#include "DueEditor.h"
#include "DueList.h"
#include "DueOperations.h"
#include "MainList.h"
#include "NotStoredMessage.h"
#include "ProgramState.h"
#include "SeriesOperations.h"
#include "resource.h"

const WCHAR modifySeriesQuestion[] = TEXT("This is a Recurring Due.\n\nSelect \"Yes\" to modify the whole "
                                          "series. Select \"No\" to modify this record only.");

// The selected row's oid, or 0 when no row is at the selection mark.
static CEOID selectedOid(HWND mainWindow)
{
    HWND list = mainScreenList(mainWindow);
    int mark = (int)SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0);
    if (mark < 0)
        return 0;
    DueListItem* item = rowDataAt(list, mark);
    return item ? item->oid : 0;
}

static bool hasSelection(HWND mainWindow)
{
    HWND list = mainScreenList(mainWindow);
    int mark = (int)SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0);
    return mark >= 0 && rowDataAt(list, mark) != NULL;
}

void newDueFlow(HWND mainWindow)
{
    resetDue(currentDue);
    if (runDueEditor(mainWindow) == IDM_SAVE) {
        CEOID added = addDue(currentDue);
        refillMainScreenList(mainWindow);
        // What the user typed is lost; saying so beats closing as if saved.
        if (added == 0)
            showNotStoredMessage(mainWindow, 0, 1);
    }
    SetFocus(mainWindow);
    reselectDue(mainScreenList(mainWindow), currentDue.oid);
    resetDue(currentDue);
}

void modifyDueFlow(HWND mainWindow)
{
    if (!hasSelection(mainWindow))
        return;
    currentDue = loadDue(selectedOid(mainWindow));
    DWORD seriesId = currentDue.seriesId;

    bool wholeSeries = seriesId != 0 && askYesNo(mainWindow, modifySeriesQuestion);
    // The editor clears seriesId while it opens; the member keeps its series.
    if (runDueEditor(mainWindow) == IDM_SAVE) {
        currentDue.seriesId = seriesId;
        updateDue(currentDue);
        if (wholeSeries)
            updateSeries(currentDue);
    }

    SetFocus(mainWindow);
    refillMainScreenList(mainWindow);
    reselectDue(mainScreenList(mainWindow), currentDue.oid);
    resetDue(currentDue);
}

void deleteDueFlow(HWND mainWindow)
{
    if (!hasSelection(mainWindow))
        return;
    CEOID oid = selectedOid(mainWindow);
    currentDue = loadDue(oid);

    if (currentDue.seriesId == 0) {
        if (askYesNo(mainWindow, TEXT("Are you sure want to delete the selected due?")))
            deleteDue(oid);
    } else {
        INT_PTR choice = runSeriesDeleteChoice(mainWindow);
        if (choice == IDM_WHOLE_SERIES)
            deleteSeries(currentDue.seriesId);
        else if (choice == IDM_CURRENT_RECORD)
            deleteDue(oid);
    }

    refillMainScreenList(mainWindow);
    SetFocus(mainWindow);
}
