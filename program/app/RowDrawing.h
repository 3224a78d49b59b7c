// The main list's rows, painted by the program through the list view's
// custom-draw notifications: title with " [Paid]", bell and series signs on
// the upper line, date and amount on the lower line, a grey separator.
#pragma once

#include <commctrl.h>
#include <windows.h>

// The draw result for one custom-draw stage; paints the row at the
// sub-item stage from its DueListItem. Leaves no drawing object behind.
LRESULT drawDueRow(HWND list, NMLVCUSTOMDRAW* draw);

// The main dialog's handler of a WM_NOTIFY from the list: for NM_CUSTOMDRAW
// stores drawDueRow's result as DWL_MSGRESULT and answers TRUE; any other
// notification gets FALSE.
BOOL handleListCustomDraw(HWND dialog, NMHDR* header);
