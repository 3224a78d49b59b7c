// Painting of the main list's rows at the custom-draw sub-item stage.
#include "RowDrawing.h"

#include "DueList.h"
#include "ProgramState.h"
#include "resource.h"

static const COLORREF selectedRowColour = RGB(167, 194, 150);
static const COLORREF rowColour = RGB(214, 227, 206);
static const COLORREF textColour = RGB(0, 0, 0);
static const COLORREF separatorColour = RGB(180, 180, 180);
static const COLORREF iconTransparentColour = RGB(255, 255, 255);

// Row fonts are pixel heights, not scaled with the screen's resolution.
static HFONT createRowFont(LONG height, LONG weight)
{
    LOGFONTW font;
    ZeroMemory(&font, sizeof(font));
    font.lfHeight = height;
    font.lfWeight = weight;
    return CreateFontIndirectW(&font);
}

static void paintRow(HWND list, NMLVCUSTOMDRAW* draw)
{
    HDC dc = draw->nmcd.hdc;
    int row = (int)draw->nmcd.dwItemSpec;
    bool selected = row == (int)SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0);
    COLORREF background = selected ? selectedRowColour : rowColour;

    RECT bounds;
    bounds.top = draw->iSubItem;
    bounds.left = LVIR_BOUNDS;
    bounds.right = 0;
    bounds.bottom = 0;
    SendMessageW(list, LVM_GETSUBITEMRECT, row, (LPARAM)&bounds);

    // The fill reaches 20 pixels past the column into the list's free area.
    RECT fill = bounds;
    fill.right += 20;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &fill, brush);
    DeleteObject(brush);

    HBITMAP bell = LoadBitmapW(moduleInstance, MAKEINTRESOURCEW(IDB_BELL));
    HDC bellDc = CreateCompatibleDC(dc);
    HGDIOBJ bellDcOld = SelectObject(bellDc, bell);
    BITMAP bellInfo;
    ZeroMemory(&bellInfo, sizeof(bellInfo));
    GetObjectW(bell, sizeof(bellInfo), &bellInfo);
    LONG iconWidth = bellInfo.bmWidth;
    LONG iconHeight = bellInfo.bmHeight;

    HFONT boldFont = createRowFont(13, FW_BOLD);
    HFONT normalFont = createRowFont(12, FW_NORMAL);
    HGDIOBJ originalFont = SelectObject(dc, boldFont);
    SetTextColor(dc, textColour);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, background);

    DueListItem* item = rowDataAt(list, row);
    LONG half = (bounds.bottom - bounds.top) / 2;

    RECT upper = bounds;
    upper.left += 3;
    upper.bottom -= half;
    WCHAR title[110];
    lstrcpynW(title, item ? item->title : TEXT(""), 100);
    if (item && item->paid != 0)
        lstrcatW(title, TEXT(" [Paid]"));
    // The row's texts are the user's own: an "&" stands as typed, never as
    // the prefix of an underlined letter.
    DrawTextW(dc, title, -1, &upper, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

    if (item && item->remind == 1)
        TransparentImage(dc, bounds.right - iconWidth - 3, bounds.top + 1, iconWidth, iconHeight, bellDc, 0,
            0, iconWidth, iconHeight, iconTransparentColour);

    HBITMAP series = LoadBitmapW(moduleInstance, MAKEINTRESOURCEW(IDB_SERIES));
    HDC seriesDc = CreateCompatibleDC(dc);
    HGDIOBJ seriesDcOld = SelectObject(seriesDc, series);
    // The series sign keeps its own slot left of the bell's, bell or not.
    if (item && item->seriesId != 0)
        TransparentImage(dc, bounds.right - 2 * (iconWidth + 3), bounds.top + 1, iconWidth, iconHeight,
            seriesDc, 0, 0, iconWidth, iconHeight, iconTransparentColour);

    SelectObject(dc, originalFont);
    originalFont = SelectObject(dc, normalFont);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, background);

    RECT lower = bounds;
    lower.left += 5;
    lower.top += half;
    if (item) {
        DrawTextW(dc, item->dueText, -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The amount keeps right of the date; one too long for the rest of
        // the row ends in an ellipsis instead of running over the date.
        RECT date = lower;
        DrawTextW(dc, item->dueText, -1, &date, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        RECT amount = lower;
        amount.left = date.right + 4;
        DrawTextW(dc, rowAmountText(item), -1, &amount,
            DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    HPEN pen = CreatePen(PS_SOLID, 1, separatorColour);
    HGDIOBJ originalPen = SelectObject(dc, pen);
    POINT line[2] = { { bounds.left, bounds.bottom - 1 }, { bounds.right, bounds.bottom - 1 } };
    Polyline(dc, line, 2);

    SelectObject(dc, originalFont);
    SelectObject(dc, originalPen);

    DeleteObject(pen);
    DeleteObject(boldFont);
    DeleteObject(normalFont);
    SelectObject(seriesDc, seriesDcOld);
    DeleteDC(seriesDc);
    DeleteObject(series);
    SelectObject(bellDc, bellDcOld);
    DeleteDC(bellDc);
    DeleteObject(bell);
}

LRESULT drawDueRow(HWND list, NMLVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        paintRow(list, draw);
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

BOOL handleListCustomDraw(HWND dialog, NMHDR* header)
{
    if (header->code != (UINT)NM_CUSTOMDRAW)
        return FALSE;
    LRESULT result = drawDueRow(header->hwndFrom, (NMLVCUSTOMDRAW*)header);
    SetWindowLongW(dialog, DWL_MSGRESULT, (LONG)result);
    return TRUE;
}
