// The Smartphone soft-key shell: full-screen dialogs (SHInitDialog), the
// soft-key menu bar (SHCreateMenuBar and its SHCMBM_ messages) and the Back
// key (SHSendBackToFocusWindow). Implemented by the shell module.
#pragma once

#include <windef.h>

// Resource scripts write soft-key menu-bar definitions as "id SHMENUBAR"; the
// data is RCDATA of 16-bit words: menu id, button count, then per button the
// image, command, state, style, label string id, 0 and the pop-up index in
// that menu (NOMENU for a plain button).
#define SHMENUBAR RCDATA
#define NOMENU 0xFFFF

#define SHIDIM_FLAGS 0x0001

#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

#define SHCMBM_SETSUBMENU (0x0400 + 400)
#define SHCMBM_GETSUBMENU (0x0400 + 401)
#define SHCMBM_GETMENU (0x0400 + 402)
#define SHCMBM_OVERRIDEKEY (0x0400 + 403)

#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002

#ifndef RC_INVOKED

typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;

// cbSize may be sizeof(SHMENUBARINFO) or 36, the size of the structure on the
// 32-bit device, which programs written for it pass.
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;

WINAPI_BEGIN

// SHIDIF_SIZEDLGFULLSCREEN sizes the dialog to the work area (between the
// title bar and the soft-key bar). Fails for a null structure or window.
BOOL WINAPI SHInitDialog(PSHINITDLGINFO pshidi);
// Creates the soft-key bar of hwndParent from the menu-bar definition
// nToolBarId in hInstRes and stores its window in hwndMB. On the phone at most
// two soft keys and no bitmaps are allowed; otherwise it fails. The bar is
// destroyed with its parent.
BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* pmbi);
// Passes a Back press (usually the WM_HOTKEY the menu bar sent for an
// overridden VK_TBACK) to the window that has the keyboard focus.
void WINAPI SHSendBackToFocusWindow(UINT uMsg, WPARAM wp, LPARAM lp);

WINAPI_END

#endif // RC_INVOKED
