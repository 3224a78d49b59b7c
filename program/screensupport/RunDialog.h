// Runs one of the program's dialog templates modally, the way every screen
// of the program is run: found and loaded from the module's resources and
// given to DialogBoxIndirectParamW with creation parameter 0.
#pragma once

#include <windows.h>

// The dialog's result, or -1 when the template is missing.
INT_PTR runDialog(HWND owner, int templateId, DLGPROC dialogProc);
