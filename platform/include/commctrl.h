// The common controls: registration (InitCommonControls), the list view, the
// image list, the date-time picker and the up-down control, with the
// notification and custom-draw structures they send. Implemented by the
// controls module.
#pragma once

#include <windef.h>
#include <winuser.h>

// These bits are combined in INITCOMMONCONTROLSEX.dwICC. ICC_WIN95_CLASSES (0xFF) spans only the
// low eight bits, so it does not include ICC_DATE_CLASSES (0x100) or ICC_COOL_CLASSES (0x400).
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_COOL_CLASSES 0x00000400

#define WC_LISTVIEWW u"SysListView32"
#define WC_LISTVIEW WC_LISTVIEWW
#define DATETIMEPICK_CLASSW u"SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSW
#define MONTHCAL_CLASSW u"SysMonthCal32"
#define MONTHCAL_CLASS MONTHCAL_CLASSW
#define UPDOWN_CLASSW u"msctls_updown32"
#define UPDOWN_CLASS UPDOWN_CLASSW

// Generic notifications (WM_NOTIFY codes).
#define NM_FIRST (0U - 0U)
// The subtraction is unsigned and wraps: NM_CLICK is 0xFFFFFFFE, the bit pattern of -2. Keep the
// codes in an unsigned type of the same width, because a wider signed variable holding -2 would
// not compare equal.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Custom draw: stages and the answers that steer the next stages.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
// The low stage values are numbers, not flags: CDDS_PREERASE (3) has the bits of both
// CDDS_PREPAINT (1) and CDDS_POSTPAINT (2). Compare the whole stage, as a single-bit test would
// mistake one stage for another.
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// This is combined with an item stage: a subitem about to be painted arrives as CDDS_SUBITEM |
// CDDS_ITEMPREPAINT, 0x00030001. A handler that compares only with CDDS_ITEMPREPAINT (0x00010001)
// does not match it.
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// This has the same value as CDRF_NOTIFYITEMDRAW; the stage being answered tells them apart.
// Returned from CDDS_PREPAINT it asks for item notifications, and from CDDS_ITEMPREPAINT for
// subitem notifications.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020

// A plain RGB COLORREF has a zero top byte, so neither of these markers can equal a real colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// Image lists.
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
// The depth values equal their bits per pixel (0x18 is 24) and overlap: ILC_COLOR24 contains the
// bits of ILC_COLOR16 and ILC_COLOR8. Compare the depth as a field, apart from ILC_MASK.
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010

// List view.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number, not two flags: LVS_LIST (3) contains the bits of LVS_REPORT and
// LVS_SMALLICON. Test (style & LVS_TYPEMASK) == LVS_REPORT, otherwise a list-mode control passes
// for a report.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended styles travel through LVM_SETEXTENDEDLISTVIEWSTYLE, not the window style, where the
// same numbers mean something else: 0x1 here is grid lines, but as a window style it is
// LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080

// In LVITEM.mask these bits say which members take part in a get or set; a member whose bit is
// clear is ignored. In NMLISTVIEW.uChanged they say what changed.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_NORECOMPUTE 0x0800

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a one-based state image number, with 0 for none, so image 2 is stored as 2 <<
// 12 = 0x2000. Bits 8 to 11 hold the overlay number in the same way.
#define LVIS_STATEIMAGEMASK 0xF000

// The search begins after the item given, so a walk over the selection starts from -1 and passes
// each result back in until -1 is returned.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

// For LVM_GETITEMRECT the caller puts one of these codes in the RECT's left member before sending;
// the rectangle then overwrites it. LVM_GETSUBITEMRECT also takes the subitem number in top.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Both markers are negative so that they cannot collide with an image index, which counts from 0.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

// Message numbers are private to a window class. DTM_FIRST is also 0x1000, so LVM_SETBKCOLOR and
// DTM_GETSYSTEMTIME are both 0x1001, and a message sent to the wrong kind of control is taken for
// another one.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

// LVN codes count down from here with unsigned wrap-around: LVN_ITEMCHANGED is 0xFFFFFF9B, or -101
// read as signed.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)

// Date-time picker and its month calendar.
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// This value includes the DTS_UPDOWN bit (0x0008 | 0x0001), so a time picker also tests true for
// DTS_UPDOWN. Check for the time format by comparing both bits.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW

// Unlike the LVN codes, these count upwards from their base: DTN_DATETIMECHANGE is -759 read as
// signed, or 0xFFFFFD09.
#define DTN_FIRST (0U - 760U)
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)
#define DTN_DROPDOWN (DTN_FIRST + 6)
#define DTN_CLOSEUP (DTN_FIRST + 7)

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
// These bits say which ends of a range are set. The range itself is an array of two SYSTEMTIMEs,
// minimum first, and both slots exist even when only one is valid.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

// Up-down control. UDS_EXPANDABLE (with UDS_NOSCROLL) turns the buddy edit
// into an expandable edit that Action opens as a full-screen text page.
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_EXPANDABLE 0x0200
#define UDS_NOSCROLL 0x0400

#define UDM_SETRANGE (0x0400 + 101)
#define UDM_GETRANGE (0x0400 + 102)
#define UDM_SETPOS (0x0400 + 103)
#define UDM_GETPOS (0x0400 + 104)
#define UDM_SETBUDDY (0x0400 + 105)
#define UDM_GETBUDDY (0x0400 + 106)
// The 32-bit form passes the minimum and maximum in wParam and lParam. UDM_SETRANGE packs both
// into lParam as 16-bit values, so a limit such as 40000 does not fit there.
#define UDM_SETRANGE32 (0x0400 + 111)
#define UDM_GETRANGE32 (0x0400 + 112)

// Toolbar values, used by soft-key menu-bar definitions.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010
#define TBSTYLE_NOPREFIX 0x0020

#ifndef RC_INVOKED

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

// The NMHDR comes first so that the lParam of WM_NOTIFY can be read as an NMHDR, checked for its
// code and then cast to the full structure. The handler's CDRF_ answer decides which stages
// follow.
typedef struct tagNMCUSTOMDRAWINFO {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// nmcd must stay the first member, since the same pointer is read as NMCUSTOMDRAW and as NMHDR.
// The handler writes clrText and clrTextBk for the control to use; iSubItem has meaning only in a
// subitem stage.
typedef struct tagNMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

typedef struct tagLVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Only the state bits named here are read or changed. With state 0 and stateMask LVIS_SELECTED
    // an item is deselected and keeps its focus.
    UINT stateMask;
    LPWSTR pszText;
    // The size of pszText in characters, terminator included, when text is being fetched; it is
    // ignored when text is being set.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
} LVITEMW, *LPLVITEMW, LVITEM, *LPLVITEM, LV_ITEM;

typedef struct tagLVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
} LVCOLUMNW, *LPLVCOLUMNW, LVCOLUMN, *LPLVCOLUMN, LV_COLUMN;

// On LVN_ITEMCHANGED an item has just become selected when LVIS_SELECTED is in uNewState but not
// in uOldState. An iItem of -1 means the change applies to all items.
typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW, NM_LISTVIEW;

// The members up to lParam repeat NMLISTVIEW in the same order, so code that reads the shorter
// structure also works on this one. Keep the two in step.
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

// st holds a date only when dwFlags is GDT_VALID. A picker with DTS_SHOWNONE sends GDT_NONE when
// its box is cleared, so check dwFlags first.
typedef struct tagNMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

// The structure is only declared, so callers can hold and pass an HIMAGELIST but cannot look
// inside it or copy the list.
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

WINAPI_BEGIN

// Registers the common control classes. The classes are registered once, on
// the first call; every class is available after either call. Fails (FALSE)
// for a null pointer or a dwSize other than sizeof(INITCOMMONCONTROLSEX).
void WINAPI InitCommonControls(void);
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* lpInitCtrls);

// Image lists: a strip of equal-width images with an optional mask colour.
// The caller owns the list until ImageList_Destroy; a list view given one with
// LVM_SETIMAGELIST destroys it with itself unless it has LVS_SHAREIMAGELISTS.
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Adds the images of a bitmap strip (cut into the list's width); the list
// keeps its own copy. Returns the index of the first new image, or -1.
int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// The transparent pixels are chosen by colour, crMask, instead of by a second mask bitmap as in
// ImageList_Add.
int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// Loads a bitmap resource as a strip of cx-wide images; crMask CLR_NONE for
// no mask colour. uType must be IMAGE_BITMAP (0).
HIMAGELIST WINAPI ImageList_LoadImageW(
    HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType, UINT uFlags);
HIMAGELIST WINAPI ImageList_LoadBitmapW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow, COLORREF crMask);
BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);

WINAPI_END

#define ImageList_LoadImage ImageList_LoadImageW
#define ImageList_LoadBitmap ImageList_LoadBitmapW

#endif // RC_INVOKED
