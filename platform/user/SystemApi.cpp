// System metrics, SystemParametersInfoW (SPI_GETWORKAREA), the system
// colours and their shared brushes, and the rectangle helpers.
#include "WindowManager.h"

#include <gdi/GdiDevice.h>
#include <kernel/LastError.h>

#include <windows.h>

#include <algorithm>
#include <array>

using namespace User;

// Answers the program's questions about the device and does plain rectangle arithmetic. Metrics
// and the work area are read afresh from the host's screen at each call, so they follow that
// object's values. Colours come from one constant table, which also feeds a cache of brushes
// filled on demand. The rectangle helpers hold no state: they work on the caller's RECT, treat
// right and bottom as exclusive, and return FALSE for a null pointer.
int WINAPI GetSystemMetrics(int index)
{
    auto const& screen = host().screen();
    // Sizes scale with the screen's dpi from their 96-dpi values.
    auto scaled = [&](int at96) { return std::max(1, (at96 * screen.dpi + 48) / 96); };
    Rect work = screen.work_area();
    switch (index) {
    case SM_CXSCREEN:
        return screen.width;
    case SM_CYSCREEN:
        return screen.height;
    case SM_CXVSCROLL:
    case SM_CXHSCROLL:
        return scaled(7);
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
        return scaled(7);
    case SM_CYCAPTION:
        // The caption and menu heights are the screen's own figures and are not scaled again here.
        return screen.title_bar_height;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 1;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return scaled(7);
    case SM_CXICON:
    case SM_CYICON:
        return scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return scaled(16);
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return scaled(32);
    case SM_CYMENU:
        return screen.soft_key_bar_height;
    case SM_CXFULLSCREEN:
        return work.width();
    case SM_CYFULLSCREEN:
        return work.height();
    case SM_MOUSEPRESENT:
        return 0;
    case SM_DEBUG:
        return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return scaled(64);
    default:
        // An unknown index gives 0 without setting the last error, so the caller cannot tell it
        // from a metric that really is 0.
        return 0;
    }
}

// Only the work area can be queried. Every other action fails with ERROR_INVALID_PARAMETER, and
// the size and flags arguments are ignored.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID data, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!data) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        Rect work = host().screen().work_area();
        *static_cast<RECT*>(data) = { work.left, work.top, work.right, work.bottom };
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// The device's colour scheme: white windows and black text, a blue
// highlight as on the phone.
static constexpr int colour_count = 27;
// The position in the table is the colour index, so entries must keep their order and a new one
// goes at the end together with a larger colour_count. An index out of range gives 0, which is
// also the value of black.
static COLORREF system_colour(int index)
{
    static constexpr std::array<COLORREF, colour_count> colours = {
        RGB(200, 200, 200), // scroll bar
        RGB(255, 255, 255), // desktop
        RGB(0, 51, 153), // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(255, 255, 255), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0), // window frame
        RGB(0, 0, 0), // menu text
        RGB(0, 0, 0), // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(128, 128, 128), // app workspace
        RGB(0, 51, 153), // highlight
        RGB(255, 255, 255), // highlight text
        RGB(214, 214, 214), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // gray text
        RGB(0, 0, 0), // button text
        RGB(224, 224, 224), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(64, 64, 64), // 3D dark shadow
        RGB(224, 224, 224), // 3D light
        RGB(0, 0, 0), // info text
        RGB(255, 255, 225), // info background
        RGB(255, 255, 255), // static
        RGB(0, 0, 0), // static text
    };
    return index >= 0 && index < colour_count ? colours[size_t(index)] : 0;
}

DWORD WINAPI GetSysColor(int index)
{
    return system_colour(index);
}

HBRUSH WINAPI GetSysColorBrush(int index)
{
    // One brush per colour for the life of the process, made on first use;
    // like stock objects they are not counted and never deleted.
    static std::array<HBRUSH, colour_count> brushes {};
    // Unlike GetSysColor, a bad index can be told apart here, because null is not a brush. The
    // test must come before the array is touched.
    if (index < 0 || index >= colour_count)
        return nullptr;
    // A creation that yields null leaves the slot empty, so the next call for that colour tries
    // again.
    if (!brushes[size_t(index)])
        brushes[size_t(index)] = static_cast<HBRUSH>(Gdi::create_permanent_brush(system_colour(index)));
    return brushes[size_t(index)];
}

// ---- Rectangles ------------------------------------------------------------------

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = { left, top, right, bottom };
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT to, const RECT* from)
{
    if (!to || !from)
        return FALSE;
    *to = *from;
    return TRUE;
}

BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // Each side moves by the full amount, so the width changes by 2 * dx: left 10 and right 20
    // with dx 3 become 7 and 23. Negative amounts shrink, and a large one can cross the sides,
    // which IsRectEmpty then reports as empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect)
{
    // A null pointer counts as empty, and so does a rectangle whose sides meet or cross.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL WINAPI IntersectRect(LPRECT result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b)
        return FALSE;
    // The overlap is built in a local, so result may be the same object as a or b. Spans 0 to 10
    // and 5 to 20 give 5 to 10; spans 0 to 5 and 8 to 9 give 8 to 5, which is caught as empty
    // below.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom) };
    if (IsRectEmpty(&r)) {
        SetRectEmpty(result);
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b)
        return FALSE;
    // Empty inputs are sorted out first because their coordinates would otherwise stretch the
    // union: an empty rectangle at 0,0 joined with one at 50,50 must give just the second.
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(result);
        return FALSE;
    }
    if (IsRectEmpty(a)) {
        *result = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *result = *a;
        return TRUE;
    }
    *result = { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom) };
    return TRUE;
}

BOOL WINAPI SubtractRect(LPRECT result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b)
        return FALSE;
    // Working on a copy lets result alias either input. With a spanning 0 to 10 across and b
    // covering its full height from 6 to 20, the right side moves to 6. If b covers a completely,
    // left is moved onto right and the call returns FALSE.
    RECT r = *a;
    // Only a cut that removes a whole side leaves a rectangle.
    if (b->top <= r.top && b->bottom >= r.bottom) {
        if (b->left <= r.left && b->right > r.left)
            r.left = std::min(b->right, r.right);
        else if (b->right >= r.right && b->left < r.right)
            r.right = std::max(b->left, r.left);
    } else if (b->left <= r.left && b->right >= r.right) {
        if (b->top <= r.top && b->bottom > r.top)
            r.top = std::min(b->bottom, r.bottom);
        else if (b->bottom >= r.bottom && b->top < r.bottom)
            r.bottom = std::max(b->top, r.top);
    }
    *result = r;
    return !IsRectEmpty(&r);
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL WINAPI PtInRect(const RECT* rect, POINT point)
{
    // Left and top belong to the rectangle, right and bottom do not, so two rectangles sharing an
    // edge never both claim a point.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top
        && point.y < rect->bottom;
}
