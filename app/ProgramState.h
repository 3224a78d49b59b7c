// The process-wide values every screen shares: the module instance handle,
// the two fonts, the month the main list shows and the due the flows edit.
// All live until the process ends; none is ever released.
#pragma once

#include <windows.h>
#include "../store/DueRecord.h"

// The instance handed to WinMain; every resource is loaded through it.
extern HINSTANCE moduleInstance;

// 11-point semi-bold font for the editing dialogs' labels.
extern HFONT labelFont;

// 8-point semi-bold font for the main list and its two total labels.
extern HFONT listFont;

// The month whose dues the main list shows; only wMonth and wYear count.
extern SYSTEMTIME listMonth;

// The one due through which the flows hand a due to the editor and the store.
extern DueRecord currentDue;
