// The due editor (dialog 110): the one form in which the fields of
// currentDue are typed or changed. It touches no storage; the caller acts on
// its result.
#pragma once

#include <windows.h>

// Runs the editor modally on currentDue with the given owner. 40023 (Save):
// currentDue holds the controls' values; anything else: currentDue is as it
// was, except that an opening without lockDueDate set seriesId to 0.
INT_PTR runDueEditor(HWND owner);

// The editor's opening steps on WM_INITDIALOG and its Save.
void fillEditorControls(HWND dialog);
void readEditorControls(HWND dialog);

INT_PTR CALLBACK dueEditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
