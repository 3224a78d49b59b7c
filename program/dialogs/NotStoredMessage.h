// The message after New > Due or a series could not store every due it
// asked for: how many were stored, and that the store is full when it is.
#pragma once

#include <windows.h>

// The store holds at most this many dues (its record count is a WORD).
#define MAX_STORED_DUES 65535

// One message box owned by owner, caption "Vantrel", OK only, saying that
// `stored` of `asked` dues were stored and, when the store holds
// MAX_STORED_DUES, that it is full.
void showNotStoredMessage(HWND owner, LONG stored, LONG asked);
