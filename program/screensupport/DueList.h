// The main list's rows: one month's dues in due-date order, each row owning
// a DueListItem with its ready-made texts, and the two totals below the
// list. Every change of dues ends with refillDueList, so nothing is cached.
#pragma once

#include <commctrl.h>
#include <windbase.h>
#include <windows.h>

// The data of one list row, the row's item data (LPARAM). Its texts are
// formatted once at the refill; the row drawing only reads them.
struct DueListItem {
    CEOID oid;
    WCHAR title[100];
    WCHAR dueText[100];
    LONG remind;
    WCHAR amountText[100];
    LONG paid;
    DWORD seriesId;
    // The whole currency text of an amount too large for amountText (more
    // than 99 characters), a LocalAlloc block the row owns; NULL otherwise,
    // and amountText then holds the whole text.
    LPWSTR longAmountText;
};

// The amount text a row shows: all of it, however long.
LPCWSTR rowAmountText(const DueListItem* item);

// Empties the list and fills it with the dues of listMonth, read from the
// whole database in due-date order, then writes "Total  : " and "Unpaid: "
// with their sums into the two labels. No row holds the selection mark
// afterwards.
void refillDueList(HWND list, HWND totalLabel, HWND unpaidLabel);

// Frees every row's DueListItem and removes all rows.
void releaseRowData(HWND list);

// The row's DueListItem, or NULL when the list has no such row. The pointer
// stays valid until the next refill.
DueListItem* rowDataAt(HWND list, int row);
