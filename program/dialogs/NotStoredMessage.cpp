// The message that a due or the members of a series were not all stored:
// see NotStoredMessage.h.
#include "NotStoredMessage.h"

#include <strsafe.h>

#include "DueStore.h"
#include "Schema.h"

void showNotStoredMessage(HWND owner, LONG stored, LONG asked)
{
    DueStore store;
    BOOL full = store.countRecords(DUE_DATABASE_NAME) >= MAX_STORED_DUES;
    LPCWSTR reason = full ? TEXT(": the store is full (it holds at most 65,535 dues).") : TEXT(".");
    WCHAR text[256];
    if (asked == 1)
        StringCchPrintfW(text, 256, TEXT("The due was not stored%s"), reason);
    else
        StringCchPrintfW(text, 256, TEXT("Only %d of the %d dues of the series were stored%s"), (int)stored,
            (int)asked, reason);
    MessageBoxW(owner, text, TEXT("Vantrel"), MB_OK | MB_ICONEXCLAMATION);
}
