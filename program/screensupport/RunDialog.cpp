// Finds, loads and runs a dialog template of the program's module.
#include "RunDialog.h"
#include "ProgramState.h"

INT_PTR runDialog(HWND owner, int templateId, DLGPROC dialogProc)
{
    HRSRC found = FindResourceW(moduleInstance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (!found)
        return -1;
    HGLOBAL loaded = LoadResource(moduleInstance, found);
    if (!loaded)
        return -1;
    return DialogBoxIndirectParamW(
        moduleInstance, (LPCDLGTEMPLATEW)LockResource(loaded), owner, dialogProc, 0);
}
