// The main list's fill from the database, its totals, and the rows' data.
#include "DueList.h"

#include <stddef.h>
#include <stdio.h>
#include <strsafe.h>

#include "DueStore.h"
#include "Formatting.h"
#include "ProgramState.h"
#include "Schema.h"

// A row's data block is packed field after field, with no gaps.
static_assert(offsetof(DueListItem, title) == 4, "title follows oid");
static_assert(offsetof(DueListItem, dueText) == 204, "dueText follows title");
static_assert(offsetof(DueListItem, remind) == 404, "remind follows dueText");
static_assert(offsetof(DueListItem, amountText) == 408, "amountText follows remind");
static_assert(offsetof(DueListItem, paid) == 608, "paid follows amountText");
static_assert(offsetof(DueListItem, seriesId) == 612, "seriesId follows paid");
static_assert(offsetof(DueListItem, longAmountText) == 616, "longAmountText follows seriesId");
// 616 plus an 8-byte pointer makes 624, so this holds only where pointers take 8 bytes; with
// 4-byte ones the size would be 620.
static_assert(sizeof(DueListItem) == 624, "no padding at the end");

// Prefix and amount share one buffer, whose 16 extra characters are for the prefix: "Total  : "
// takes 9, so the amount still has AMOUNT_TEXT_CHARS + 7 to use.
static void setTotalText(HWND label, LPCWSTR prefix, double sum)
{
    WCHAR text[AMOUNT_TEXT_CHARS + 16];
    StringCchCopyW(text, AMOUNT_TEXT_CHARS + 16, prefix);
    size_t used = lstrlenW(text);
    formatAmountText(sum, text + used, AMOUNT_TEXT_CHARS + 16 - used);
    SetWindowTextW(label, text);
}

// The row's amount text, with a block of its own when it is too long for
// the row's field.
static BOOL setRowAmount(DueListItem* item, double amount)
{
    WCHAR text[AMOUNT_TEXT_CHARS];
    formatAmountText(amount, text, AMOUNT_TEXT_CHARS);
    size_t length = lstrlenW(text);
    // 99 characters and the terminator just fill the field; a text of 100 already goes into a
    // block of its own.
    if (length < 100) {
        StringCchCopyW(item->amountText, 100, text);
        return TRUE;
    }
    formatAmount(amount, item->amountText);
    item->longAmountText = (LPWSTR)LocalAlloc(LMEM_FIXED, (length + 1) * sizeof(WCHAR));
    if (!item->longAmountText)
        return FALSE;
    StringCchCopyW(item->longAmountText, length + 1, text);
    return TRUE;
}

// The text block goes first, since its address is kept in the item. For a row with a short amount
// it is NULL, which LocalFree accepts.
static void freeRow(DueListItem* item)
{
    LocalFree(item->longAmountText);
    LocalFree(item);
}

LPCWSTR rowAmountText(const DueListItem* item)
{
    return item->longAmountText ? item->longAmountText : item->amountText;
}

static void appendRow(HWND list, const DueRecord& due)
{
    // LPTR zeroes the block, so longAmountText starts as NULL; rowAmountText and freeRow both rely
    // on that.
    DueListItem* item = (DueListItem*)LocalAlloc(LPTR, sizeof(DueListItem));
    if (!item)
        return;
    item->oid = due.oid;
    StringCchCopyW(item->title, 100, due.title);
    item->remind = due.remind;
    item->paid = due.paid;
    item->seriesId = due.seriesId;
    formatDateTime(due.dueDate, item->dueText);
    if (!setRowAmount(item, due.amount)) {
        freeRow(item);
        return;
    }

    LVITEMW row;
    ZeroMemory(&row, sizeof(row));
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    row.pszText = item->title;
    row.cchTextMax = 256;
    row.lParam = (LPARAM)item;
    // Once inserted, the block belongs to the row and releaseRowData frees it; after a failed
    // insert (-1) it has to be freed here.
    if (SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&row) < 0)
        freeRow(item);
}

void refillDueList(HWND list, HWND totalLabel, HWND unpaidLabel)
{
    DueStore store;
    // With autoincrement on, each read moves the handle to the next record, so the loop below
    // needs no further seek, even after skipping a due, and ends when a read returns 0.
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_DUE_DATE, true);
    // Runs whether or not the open succeeded: a database that cannot be opened leaves an empty
    // list and zero totals, not the old rows.
    releaseRowData(list);

    DueRecord due;
    resetDue(due);
    double total = 0.0;
    double unpaid = 0.0;

    if (database != INVALID_HANDLE_VALUE) {
        if (store.seekFirst(database)) {
            for (;;) {
                LPBYTE buffer = NULL;
                DWORD size = 0;
                WORD count = 0;
                if (store.readRecord(database, &count, &buffer, &size) == 0) {
                    // The platform may have allocated the buffer before failing.
                    LocalFree(buffer);
                    break;
                }
                fillDueFromProps(due, (const CEPROPVAL*)buffer, count);
                // fillDueFromProps has copied the texts into due, so the buffer is no longer
                // needed.
                LocalFree(buffer);
                // Both parts must match: with March 2024 in listMonth, a due of March 2023 is
                // skipped and counts in neither total.
                if (due.dueDate.wMonth != listMonth.wMonth || due.dueDate.wYear != listMonth.wYear)
                    continue;
                appendRow(list, due);
                total += due.amount;
                if (due.paid == 0)
                    unpaid += due.amount;
            }
        }
        store.closeDatabase(database);
    }

    setTotalText(totalLabel, TEXT("Total  : "), total);
    setTotalText(unpaidLabel, TEXT("Unpaid: "), unpaid);
}

void releaseRowData(HWND list)
{
    if (!list)
        return;
    int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int row = 0; row < count; ++row) {
        DueListItem* item = rowDataAt(list, row);
        if (item)
            freeRow(item);
    }
    // Must follow the loop, because removing the rows also drops the pointers it frees.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

DueListItem* rowDataAt(HWND list, int row)
{
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.iSubItem = 0;
    if (!SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item))
        return NULL;
    return (DueListItem*)item.lParam;
}
