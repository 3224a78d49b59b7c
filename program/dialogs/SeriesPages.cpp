// The monthly and yearly series pages: their pickers, the rules that keep
// the range's end from falling before its start, and "Next", which fixes
// the first member's date and opens the editor.
#include "SeriesPages.h"

#include <aygshell.h>
#include <commctrl.h>

#include "DialogShell.h"
#include "DueEditor.h"
#include "ProgramState.h"
#include "RunDialog.h"
#include "SeriesDates.h"
#include "resource.h"

// Collects the recurrence of a series and hands it on through globals. Both pages share one
// message handler, which a flag switches between monthly and yearly; picker changes are corrected
// at once, so "Next" can read the range as it stands. "Next" puts the first date in currentDue and
// the range in seriesMonthCount or seriesEndYear, then runs the editor on top of the page. The
// page's result tells the caller whether the editor was saved.
static const COLORREF calendarBackground = RGB(255, 235, 225);

void setDaySuffix(HWND label, const SYSTEMTIME* date)
{
    SetWindowTextW(label, daySuffix(date->wDay));
}

// Reads a picker's current date. The structure is zeroed first, so a picker that delivers nothing
// yields zeros rather than stack contents.
static SYSTEMTIME pickerValue(HWND page, int id)
{
    SYSTEMTIME value;
    ZeroMemory(&value, sizeof(value));
    SendMessageW(GetDlgItem(page, id), DTM_GETSYSTEMTIME, 0, (LPARAM)&value);
    return value;
}

static void setPickerValue(HWND page, int id, const SYSTEMTIME& value)
{
    SendMessageW(GetDlgItem(page, id), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&value);
}

static void setPickerFormat(HWND page, int id, LPCWSTR format)
{
    SendMessageW(GetDlgItem(page, id), DTM_SETFORMATW, 0, (LPARAM)format);
}

// Walks the control numbers from firstId to lastId, so the labels of a page must keep consecutive
// numbers in resource.h.
static void setLabelFonts(HWND page, int firstId, int lastId)
{
    for (int id = firstId; id <= lastId; ++id)
        SendMessageW(GetDlgItem(page, id), WM_SETFONT, (WPARAM)labelFont, FALSE);
}

// SHInitDialog, the "Next"/"Cancel" bar; false when the page is gone.
static bool initPageFrame(HWND page, HWND* menuBar)
{
    if (!initFullScreenDialog(page))
        return false;
    *menuBar = createSoftKeyBar(page, IDM_SERIES_PAGE);
    return true;
}

static BOOL initMonthlyPage(HWND page)
{
    HWND menuBar = NULL;
    if (!initPageFrame(page, &menuBar))
        return FALSE;
    setPickerFormat(page, IDC_SERIES_DAY, TEXT("dd"));
    setPickerFormat(page, IDC_START_MONTH, TEXT("MMMM / yyyy "));
    setPickerFormat(page, IDC_END_MONTH, TEXT("MMMM / yyyy "));
    // Clears the count left by an earlier series; monthlyNext sets it again.
    seriesMonthCount = 0;
    // The range includes the day suffix, since IDC_DAY_SUFFIX is another name for IDC_LABEL_5.
    setLabelFonts(page, IDC_LABEL_1, IDC_LABEL_5);

    // The day picker holds a whole date; placing today's day in January
    // lets it offer every day 1 to 31 whatever the current month.
    SYSTEMTIME day = pickerValue(page, IDC_SERIES_DAY);
    day.wMonth = 1;
    setPickerValue(page, IDC_SERIES_DAY, day);

    // Read back from the picker so that the suffix matches the day it really shows.
    SYSTEMTIME shownDay = pickerValue(page, IDC_SERIES_DAY);
    setDaySuffix(GetDlgItem(page, IDC_DAY_SUFFIX), &shownDay);
    static const int pickers[] = { IDC_SERIES_DAY, IDC_START_MONTH, IDC_END_MONTH };
    // Colours the month background of each picker's drop-down calendar.
    for (int id : pickers)
        SendMessageW(GetDlgItem(page, id), DTM_SETMCCOLOR, MCSC_MONTHBK, calendarBackground);
    overrideBackKey(menuBar);
    return TRUE;
}

static BOOL initYearlyPage(HWND page)
{
    HWND menuBar = NULL;
    if (!initPageFrame(page, &menuBar))
        return FALSE;
    setPickerFormat(page, IDC_DAY_AND_MONTH, TEXT("dd / MMMM"));
    setPickerFormat(page, IDC_START_YEAR, TEXT("yyyy "));
    setPickerFormat(page, IDC_END_YEAR, TEXT("yyyy "));
    seriesEndYear = 0;
    setLabelFonts(page, IDC_LABEL_1, IDC_LABEL_4);

    // The day-and-month picker lies in a leap year so that 29 February is
    // always offered; only its day and month are ever read.
    SYSTEMTIME dayAndMonth = pickerValue(page, IDC_DAY_AND_MONTH);
    // A leap year stays as it is; 2025 becomes 2028. The format shows no year, so the shift is not
    // visible.
    dayAndMonth.wYear = leapYearFrom(dayAndMonth.wYear);
    setPickerValue(page, IDC_DAY_AND_MONTH, dayAndMonth);
    overrideBackKey(menuBar);
    return TRUE;
}

// Compares year and month only. The month pickers also carry a day that the user cannot see, and
// it must not influence the order.
static bool monthIsLater(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear > b.wYear || (a.wYear == b.wYear && a.wMonth > b.wMonth);
}

// Keeps the ending month from falling before the starting one. monthsBetween relies on that order
// when "Next" is chosen.
static void onMonthlyPickerChanged(HWND page, NMDATETIMECHANGE* change)
{
    switch (change->nmhdr.idFrom) {
    case IDC_SERIES_DAY:
        setDaySuffix(GetDlgItem(page, IDC_DAY_SUFFIX), &change->st);
        break;
    case IDC_START_MONTH:
        // A new starting month always drags the ending month along.
        setPickerValue(page, IDC_END_MONTH, pickerValue(page, IDC_START_MONTH));
        break;
    case IDC_END_MONTH: {
        SYSTEMTIME start = pickerValue(page, IDC_START_MONTH);
        // With a start of May 2025, choosing March 2025 as the end puts the end back to May 2025;
        // an equal month is accepted.
        if (monthIsLater(start, pickerValue(page, IDC_END_MONTH)))
            setPickerValue(page, IDC_END_MONTH, start);
        break;
    }
    default:
        break;
    }
}

// Restores the year order after a change. Unlike the monthly page, a start that is too late does
// not move the end: with an end of 2025, choosing 2027 as the start sets the start back to 2025. A
// change of the day-and-month picker cannot disturb the order and normally returns early.
static void onYearlyPickerChanged(HWND page, NMDATETIMECHANGE* change)
{
    SYSTEMTIME start = pickerValue(page, IDC_START_YEAR);
    SYSTEMTIME end = pickerValue(page, IDC_END_YEAR);
    if (start.wYear <= end.wYear)
        return;
    // A start beyond the end is refused; an end before the start snaps back.
    if (change->nmhdr.idFrom == IDC_START_YEAR)
        setPickerValue(page, IDC_START_YEAR, end);
    else if (change->nmhdr.idFrom == IDC_END_YEAR)
        setPickerValue(page, IDC_END_YEAR, start);
}

// EndDialog only marks the dialog as ending; the window and its pickers exist until the dialog
// procedure returns. That is why the pickers can still be read and the editor can run with the
// page as owner.
static void monthlyNext(HWND page)
{
    // The page ends with "Next" unless the editor inside is saved.
    EndDialog(page, IDM_NEXT);
    // Must precede the date assignments below, which fill the freshly reset record.
    resetDue(currentDue);
    lockDueDate = 1;

    SYSTEMTIME start = pickerValue(page, IDC_START_MONTH);
    SYSTEMTIME day = pickerValue(page, IDC_SERIES_DAY);
    currentDue.dueDate = start;
    // The day picker stands in January and may hold 31, so the day is fitted to the real starting
    // month: 31 with April gives 30.
    currentDue.dueDate.wDay = dayLimitedToMonth(day.wDay, start.wYear, start.wMonth);
    // Counts the steps after the first month, so equal months give 0; monthlySeriesFlow adds the
    // first member.
    seriesMonthCount = monthsBetween(start, pickerValue(page, IDC_END_MONTH));

    // A second EndDialog replaces the result set above, so a saved editor yields IDM_SAVE and
    // anything else leaves IDM_NEXT.
    if (runDueEditor(page) == IDM_SAVE)
        EndDialog(page, IDM_SAVE);
}

// Works like monthlyNext, but puts the first date together from two pickers: the year from one,
// the day and month from the other.
static void yearlyNext(HWND page)
{
    EndDialog(page, IDM_NEXT);
    resetDue(currentDue);
    lockDueDate = 1;

    SYSTEMTIME start = pickerValue(page, IDC_START_YEAR);
    SYSTEMTIME dayAndMonth = pickerValue(page, IDC_DAY_AND_MONTH);
    currentDue.dueDate = start;
    currentDue.dueDate.wMonth = dayAndMonth.wMonth;
    // The day was picked in a leap year, so it is checked against the real starting year: 29
    // February with 2025 becomes 28 February.
    currentDue.dueDate.wDay = dayLimitedToMonth(dayAndMonth.wDay, start.wYear, dayAndMonth.wMonth);
    seriesEndYear = pickerValue(page, IDC_END_YEAR).wYear;

    if (runDueEditor(page) == IDM_SAVE)
        EndDialog(page, IDM_SAVE);
}

// Handles the messages of both pages; monthly selects the initialisation, the range rules and the
// "Next" step. Commands it does not know return FALSE and so go on to the default handling.
static INT_PTR seriesPageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, bool monthly)
{
    switch (message) {
    case WM_INITDIALOG:
        return monthly ? initMonthlyPage(page) : initYearlyPage(page);
    case WM_NOTIFY: {
        NMHDR* header = (NMHDR*)lParam;
        // lParam may be read as an NMDATETIMECHANGE only after this check, because other
        // notifications carry other structures behind the same header.
        if (header->code == (UINT)DTN_DATETIMECHANGE) {
            if (monthly)
                onMonthlyPickerChanged(page, (NMDATETIMECHANGE*)lParam);
            else
                onYearlyPickerChanged(page, (NMDATETIMECHANGE*)lParam);
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_NEXT:
            if (monthly)
                monthlyNext(page);
            else
                yearlyNext(page);
            return TRUE;
        case IDM_CANCEL:
            EndDialog(page, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_HOTKEY:
        // The back key goes to the focused control as a backspace and does not leave the page.
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

// A dialog procedure has no room for an extra argument, so each page has its own small one that
// supplies the flag.
static INT_PTR CALLBACK monthlyPageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return seriesPageMessage(page, message, wParam, lParam, true);
}

static INT_PTR CALLBACK yearlyPageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return seriesPageMessage(page, message, wParam, lParam, false);
}

// Returns what the page last passed to EndDialog. Only IDM_SAVE means that currentDue and
// seriesMonthCount describe a series to store.
INT_PTR runMonthlyPage(HWND owner)
{
    return runDialog(owner, IDD_MONTHLY_PAGE, monthlyPageDialogProc);
}

// The yearly counterpart, whose range is left in seriesEndYear as a last year rather than a count.
INT_PTR runYearlyPage(HWND owner)
{
    return runDialog(owner, IDD_YEARLY_PAGE, yearlyPageDialogProc);
}
