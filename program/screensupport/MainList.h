// The main screen's list as the main screen and the flows on top of it use
// it: the list's handle, its refill from the store, selecting a due's row
// again after a change, and the Yes/No question before an action.
#pragma once

#include <windbase.h>
#include <windows.h>

// The due list (control 1007) of the main window.
HWND mainScreenList(HWND mainWindow);

// Refills the main window's list and its two total labels (refillDueList).
void refillMainScreenList(HWND mainWindow);

// Selects the row of the due with that oid (the first row when oid is 0 or
// not listed), gives it the selected and focused states and gives the keyboard focus to
// the list's parent window. The row is scrolled into view when it is out
// of it. An empty list keeps no selection mark.
void reselectDue(HWND list, CEOID oid);

// Asks "Yes/No" with the program's caption and the question icon; true for
// Yes only.
bool askYesNo(HWND owner, LPCWSTR question);
