// The due editor's dialog procedure: filling the controls from currentDue,
// the expandable Notes field, the numbers mode of Amount, and reading the
// controls back on Save with the fields' length limits.
#include "DueEditor.h"

#include <aygshell.h>
#include <commctrl.h>
#include <strsafe.h>

#include "AmountText.h"
#include "DialogShell.h"
#include "ProgramState.h"
#include "RunDialog.h"
#include "resource.h"

static const WCHAR dueDateFormat[] = TEXT("MM/dd/yy hh:mm tt");

INT_PTR runDueEditor(HWND owner)
{
    return runDialog(owner, IDD_DUE_EDITOR, dueEditorDialogProc);
}

// "%.2lf" of the amount, or nothing for an amount of 0 (a new due), so
// what the user types is the whole amount. An amount too large for the
// buffer is shown in the shortest form that reads back exactly, so the text
// never overruns and Save without a change keeps the amount.
static void formatEditorAmount(double amount, LPWSTR text, size_t size)
{
    if (amount == 0.0)
        text[0] = 0;
    else if (FAILED(StringCchPrintfW(text, size, TEXT("%.2lf"), amount)))
        StringCchPrintfW(text, size, TEXT("%.17lg"), amount);
}

static void makeNotesExpandable(HWND dialog)
{
    // The up-down buddy turns Notes into an edit the platform opens as a
    // full-screen page captioned "Notes".
    HWND expander = CreateWindowW(TEXT("msctls_updown32"), NULL,
        WS_CHILD | WS_VISIBLE | UDS_EXPANDABLE | UDS_HORZ | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_WRAP, 0, 0,
        0, 0, dialog, NULL, NULL, NULL);
    SetWindowTextW(expander, TEXT("Notes"));
    SendMessageW(expander, UDM_SETBUDDY, (WPARAM)GetDlgItem(dialog, IDC_NOTES), 0);
}

// Each field takes what Save keeps of it, so what the user sees is what is
// stored: a longer text is cut as it arrives.
static void limitFields(HWND dialog)
{
    static const int shortFields[] = { IDC_TITLE, IDC_AMOUNT, IDC_PAY_TO, IDC_ACCOUNT_NO };
    for (int id : shortFields)
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 99, 0);
    SendDlgItemMessageW(dialog, IDC_NOTES, EM_LIMITTEXT, 255, 0);
}

void fillEditorControls(HWND dialog)
{
    if (!initFullScreenDialog(dialog))
        return;
    HWND menuBar = createSoftKeyBar(dialog, IDM_EDITOR);
    if (!menuBar) {
        DestroyWindow(dialog);
        return;
    }

    static const int labelled[] = { IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3, IDC_LABEL_4, IDC_LABEL_5,
        IDC_LABEL_6, IDC_REMIND, IDC_PAID };
    for (int id : labelled)
        SendMessageW(GetDlgItem(dialog, id), WM_SETFONT, (WPARAM)labelFont, FALSE);

    HWND picker = GetDlgItem(dialog, IDC_DUE_DATE);
    EnableWindow(picker, TRUE);

    SendMessageW(GetDlgItem(dialog, IDC_AMOUNT), EM_SETINPUTMODE, 0, EIM_NUMBERS);
    limitFields(dialog);
    makeNotesExpandable(dialog);
    SendMessageW(GetDlgItem(dialog, IDC_NOTES), EM_SETEXTENDEDSTYLE, 0, (LPARAM) ~(LPARAM)0xD2);

    SendMessageW(picker, DTM_SETFORMATW, 0, (LPARAM)dueDateFormat);
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&currentDue.dueDate);

    // A series page fixes the first member's date for exactly this opening.
    if (lockDueDate == 1) {
        EnableWindow(picker, FALSE);
        lockDueDate = 0;
    } else {
        currentDue.seriesId = 0;
    }

    WCHAR amountText[100];
    formatEditorAmount(currentDue.amount, amountText, 100);

    SetDlgItemTextW(dialog, IDC_TITLE, currentDue.title);
    // Posted, so the marks appear once the dialog's loop runs.
    PostMessageW(
        GetDlgItem(dialog, IDC_REMIND), BM_SETCHECK, currentDue.remind == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    PostMessageW(
        GetDlgItem(dialog, IDC_PAID), BM_SETCHECK, currentDue.paid == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    SetDlgItemTextW(dialog, IDC_PAY_TO, currentDue.payTo);
    SetDlgItemTextW(dialog, IDC_ACCOUNT_NO, currentDue.accountNo);
    SetDlgItemTextW(dialog, IDC_NOTES, currentDue.notes);
    SetDlgItemTextW(dialog, IDC_AMOUNT, amountText);

    overrideBackKey(menuBar);
}

// A cut that leaves the first half of a surrogate pair as the last unit
// drops it too: half a character is no character.
static void dropSplitSurrogate(LPWSTR text)
{
    int length = lstrlenW(text);
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        text[length - 1] = 0;
}

// Text beyond the buffer is cut without a message.
static void readText(HWND dialog, int id, LPWSTR field, int size)
{
    WCHAR text[256];
    if (GetDlgItemTextW(dialog, id, text, size) == 0)
        text[0] = 0;
    text[size - 1] = 0;
    dropSplitSurrogate(text);
    StringCchCopyW(field, size, text);
}

void readEditorControls(HWND dialog)
{
    // Read also when disabled, so a locked date comes back as it was given.
    SendMessageW(GetDlgItem(dialog, IDC_DUE_DATE), DTM_GETSYSTEMTIME, 0, (LPARAM)&currentDue.dueDate);

    readText(dialog, IDC_TITLE, currentDue.title, 100);
    currentDue.remind = IsDlgButtonChecked(dialog, IDC_REMIND) == BST_CHECKED ? 1 : 0;
    currentDue.paid = IsDlgButtonChecked(dialog, IDC_PAID) == BST_CHECKED ? 1 : 0;

    WCHAR amountText[100];
    readText(dialog, IDC_AMOUNT, amountText, 100);
    // No number (an emptied field) keeps the amount the editor opened with,
    // and so does a text that reads as no finite number.
    AmountFormat format;
    userAmountFormat(format);
    readAmountText(amountText, format, currentDue.amount);

    readText(dialog, IDC_PAY_TO, currentDue.payTo, 100);
    readText(dialog, IDC_ACCOUNT_NO, currentDue.accountNo, 100);
    readText(dialog, IDC_NOTES, currentDue.notes, 256);
}

INT_PTR CALLBACK dueEditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        fillEditorControls(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_SAVE:
            readEditorControls(dialog);
            EndDialog(dialog, IDM_SAVE);
            return TRUE;
        case IDM_CANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_AMOUNT:
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(NULL);
        return TRUE;
    case WM_NOTIFY:
        if (!GetFocus())
            SetFocus(GetDlgItem(dialog, IDC_NOTES));
        return FALSE;
    default:
        return FALSE;
    }
}
