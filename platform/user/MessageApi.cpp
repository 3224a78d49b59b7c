// The exported message, painting, timer, hot-key and scroll-bar calls.
#include "WindowManager.h"

#include <kernel/LastError.h>

#include <windows.h>

using namespace User;

// Fetched anew by each exported call, so no state is kept at this level.
static WindowManager& manager()
{
    return WindowManager::the();
}

static MSG to_api(Message const& m)
{
    // Filled by position, so the values must follow the field order of MSG; from_api is the
    // reverse.
    return { m.hwnd, m.message, m.wparam, m.lparam, m.time, { m.point.x, m.point.y } };
}
static Message from_api(MSG const& m)
{
    return { m.hwnd, m.message, m.wParam, m.lParam, m.time, { int(m.pt.x), int(m.pt.y) } };
}

// ---- Messages -----------------------------------------------------------------

LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return manager().send(hwnd, message, wparam, lparam);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return manager().post(hwnd, message, wparam, lparam);
}

void WINAPI PostQuitMessage(int exit_code)
{
    manager().post_quit(exit_code);
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    // An error returns -1, which is also nonzero, so a loop that tests only for nonzero keeps
    // running on a bad handle. A null hwnd is valid and means no window filter.
    if (!msg || (hwnd && !manager().window(hwnd))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    Message message;
    // The result is not looked at; the WM_QUIT test below alone decides what the caller sees.
    manager().get_message(message, hwnd, filter_min, filter_max, MessageWait::Wait, MessageRemove::Remove);
    *msg = to_api(message);
    // WM_QUIT has already been copied to the caller, who can read the exit code from wParam after
    // the loop ends.
    return message.message != WM_QUIT;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    if (!msg)
        return FALSE;
    Message message;
    // With nothing to fetch, the caller's MSG stays untouched. Unlike GetMessageW, WM_QUIT counts
    // as a found message and returns TRUE.
    if (!manager().get_message(message, hwnd, filter_min, filter_max, MessageWait::NoWait,
            (remove & PM_REMOVE) ? MessageRemove::Remove : MessageRemove::Keep))
        return FALSE;
    *msg = to_api(message);
    return TRUE;
}

// Character keys of the keypad become WM_CHAR as on the device: digits,
// Return, Escape, Backspace and Space.
BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    WPARAM key = msg->wParam;
    char16_t c = 0;
    // For these keys the virtual-key code equals the character code ('5' is 0x35 in both, Return
    // is 0x0D), so a cast is the whole translation.
    if (key >= '0' && key <= '9')
        c = char16_t(key);
    else if (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_SPACE)
        c = char16_t(key);
    if (!c)
        return FALSE;
    // The character is posted, not sent, so the key-down message in hand can be dispatched first.
    // It keeps that message's lParam, including the repeat bit.
    manager().post(msg->hwnd, WM_CHAR, c, msg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    return manager().dispatch(from_api(*msg));
}

BOOL WINAPI WaitMessage(void)
{
    // Only a place for get_message to write to; its content is dropped.
    Message message;
    // Waiting is GetMessage without taking anything off the queue.
    manager().get_message(message, nullptr, 0, 0, MessageWait::Wait, MessageRemove::Keep);
    return TRUE;
}

LONG WINAPI GetMessageTime(void)
{
    return LONG(manager().last_message().time);
}

// ---- Painting -----------------------------------------------------------------

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        manager().invalidate_all();
        return TRUE;
    }
    auto* window = manager().window(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect) {
        Rect r { int(rect->left), int(rect->top), int(rect->right), int(rect->bottom) };
        manager().invalidate(window, &r, erase);
    } else {
        manager().invalidate(window, nullptr, erase);
    }
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect)
{
    // A bad or null handle returns FALSE without setting the last error, unlike InvalidateRect.
    auto* window = manager().window(hwnd);
    if (!window)
        return FALSE;
    if (rect) {
        Rect r { int(rect->left), int(rect->top), int(rect->right), int(rect->bottom) };
        manager().validate(window, &r);
    } else {
        manager().validate(window, nullptr);
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    // Only reads the update area: nothing is validated, and the erase argument is ignored. The
    // result tells whether an area is pending even when no rect is wanted.
    auto* window = manager().window(hwnd);
    if (!window)
        return FALSE;
    if (rect)
        *rect = { window->update.left, window->update.top, window->update.right, window->update.bottom };
    return !window->update.is_empty();
}

BOOL WINAPI UpdateWindow(HWND hwnd)
{
    auto* window = manager().window(hwnd);
    if (!window)
        return FALSE;
    // Paints the window and its children now, without waiting for the queue
    // to run dry.
    std::vector<HWND> order;
    // Takes itself as a parameter because a lambda cannot name itself. Parents are listed before
    // their children, and a hidden window drops its whole subtree.
    auto collect = [&](auto&& self, Window* w) -> void {
        if (!w->is_visible_flag())
            return;
        order.push_back(w->handle);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            self(self, *it);
    };
    collect(collect, window);
    for (HWND handle : order) {
        // Looked up again by handle because an earlier WM_PAINT handler may have destroyed this
        // window.
        auto* w = manager().window(handle);
        // A pending frame is reason enough to paint, even with an empty update area.
        if (w && (!w->update.is_empty() || w->frame_pending))
            manager().dispatch({ handle, WM_PAINT, 0, 0, manager().now_ms(), {} });
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    auto* window = manager().window(hwnd);
    if (!window || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Rect rect;
    bool erased = true;
    void* dc = manager().begin_paint(window, rect, erased);
    *paint = {};
    paint->hdc = static_cast<HDC>(dc);
    // fErase tells the application to erase the background itself, so it is the opposite of what
    // begin_paint reports.
    paint->fErase = !erased;
    paint->rcPaint = { rect.left, rect.top, rect.right, rect.bottom };
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    // The window may be gone by now, in which case null is passed along with the DC.
    manager().end_paint(manager().window(hwnd), paint->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd)
{
    if (!hwnd)
        return static_cast<HDC>(manager().get_dc(nullptr, false));
    auto* window = manager().window(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return static_cast<HDC>(manager().get_dc(window, false));
}

HDC WINAPI GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return GetDC(nullptr);
    auto* window = manager().window(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The flag true asks for the whole window, where GetDC passes false for the client area.
    return static_cast<HDC>(manager().get_dc(window, true));
}

int WINAPI ReleaseDC(HWND, HDC dc)
{
    // The DC alone identifies what to release; the window handle is ignored.
    return manager().release_dc(dc) ? 1 : 0;
}

// ---- Timers and hot keys ---------------------------------------------------------

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC callback)
{
    // The callback travels as a plain pointer and comes back as the lParam of WM_TIMER. Intervals
    // below 10 ms are raised to 10, and a null hwnd gets a newly made id in place of the one
    // passed.
    return manager().set_timer(hwnd, id, elapse, reinterpret_cast<void*>(callback));
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    return manager().kill_timer(hwnd, id);
}

BOOL WINAPI RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtual_key)
{
    // Registering the same window and id again replaces the earlier entry and makes it the newest,
    // which wins when several entries match a key.
    return manager().register_hot_key(hwnd, id, modifiers, virtual_key);
}

BOOL WINAPI UnregisterHotKey(HWND hwnd, int id)
{
    return manager().unregister_hot_key(hwnd, id);
}

// ---- Scroll bars -------------------------------------------------------------------
// A window's own bars (SB_VERT, SB_HORZ). Emptying the range hides a bar
// unless SIF_DISABLENOSCROLL asks to keep it.

static ScrollBarState* bar_of(HWND hwnd, int bar, Window*& window)
{
    // Set before any test, so the caller's pointer has a value on the failure paths too.
    window = manager().window(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (bar == SB_VERT)
        return &window->vscroll;
    if (bar == SB_HORZ)
        return &window->hscroll;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    Window* window;
    auto* state = bar_of(hwnd, bar, window);
    if (!state || !info)
        return 0;
    // Range, page and position are applied in this order because each later one is limited by
    // those before it.
    if (info->fMask & SIF_RANGE) {
        state->min = info->nMin;
        state->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        state->page = std::min<unsigned>(info->nPage, unsigned(state->max - state->min + 1));
    if (info->fMask & SIF_POS)
        state->pos = info->nPos;
    // The last position still shows a full page: range 0 to 99 with page 10 gives 99 - 9 = 90. A
    // page of 0 counts as 1.
    int max_pos = state->max - std::max(int(state->page) - 1, 0);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    state->pos = std::clamp(state->pos, state->min, std::max(state->min, max_pos));
    uint32_t flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // For range 0 to 99, a page of 99 still needs a bar, while a page of 100 shows everything and
    // does not.
    bool needed
        = state->max > state->min && (state->page == 0 || int(state->page) <= state->max - state->min);
    uint32_t old_style = window->style;
    // A call that sets only the position can show a needed bar but does not hide one.
    if (needed || (info->fMask & SIF_DISABLENOSCROLL))
        window->style |= flag;
    else if (info->fMask & (SIF_RANGE | SIF_PAGE))
        window->style &= ~flag;
    // Showing or hiding a bar changes the client area, so the window is repainted and told its new
    // size. Otherwise a frame repaint is enough.
    if (old_style != window->style) {
        manager().invalidate(window, nullptr, true);
        Rect client = manager().client_rect(window);
        manager().send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
    } else if (redraw) {
        window->frame_pending = true;
    }
    return state->pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    Window* window;
    auto* state = bar_of(hwnd, bar, window);
    if (!state || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = state->min;
        info->nMax = state->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = state->page;
    if (info->fMask & SIF_POS)
        info->nPos = state->pos;
    // There is no separate drag position; both fields report the same value.
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = state->pos;
    return TRUE;
}

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    Window* window;
    auto* state = bar_of(hwnd, bar, window);
    if (!state)
        return 0;
    // Read before SetScrollInfo overwrites it. The new position is clamped there, so a later
    // GetScrollPos can differ from the value passed in.
    int previous = state->pos;
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0 };
    SetScrollInfo(hwnd, bar, &info, redraw);
    return previous;
}

int WINAPI GetScrollPos(HWND hwnd, int bar)
{
    Window* window;
    auto* state = bar_of(hwnd, bar, window);
    return state ? state->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw)
{
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE, min_pos, max_pos, 0, 0, 0 };
    Window* window;
    // Checked here because SetScrollInfo returns a position, and its 0 cannot tell failure from a
    // bar at 0.
    if (!bar_of(hwnd, bar, window))
        return FALSE;
    // The page stays as it was, and the old position is clamped into the new range.
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos)
{
    Window* window;
    auto* state = bar_of(hwnd, bar, window);
    if (!state)
        return FALSE;
    if (min_pos)
        *min_pos = state->min;
    if (max_pos)
        *max_pos = state->max;
    return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    auto* window = manager().window(hwnd);
    if (!window)
        return FALSE;
    // An unknown bar gives no flags, so the style stays the same and the call still returns TRUE.
    uint32_t flags = bar == SB_VERT ? WS_VSCROLL
        : bar == SB_HORZ            ? WS_HSCROLL
        : bar == SB_BOTH            ? (WS_VSCROLL | WS_HSCROLL)
                                    : 0;
    uint32_t old_style = window->style;
    if (show)
        window->style |= flags;
    else
        window->style &= ~flags;
    // Range, page and position are untouched, so a later SetScrollInfo may change the visibility
    // again. SB_BOTH leads to one WM_SIZE for the two bars.
    if (old_style != window->style) {
        manager().invalidate(window, nullptr, true);
        Rect client = manager().client_rect(window);
        manager().send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
    }
    return TRUE;
}
