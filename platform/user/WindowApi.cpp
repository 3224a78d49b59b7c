// The exported window calls: classes, creation and destruction, the tree,
// geometry, window data (Get/SetWindowLong), text, focus and activation,
// and the dialog item helpers. Each converts at the edge and asks the
// window manager.
#include "DialogState.h"
#include "Text16.h"
#include "WindowManager.h"

#include <kernel/LastError.h>

#include <windows.h>

#include <cstring>

using namespace User;

// Turns the program's window calls into requests to the one WindowManager. A typical call looks
// its handle up through window_or_fail, which sets the last error for an unknown one, then
// converts rectangles, class names and flags and passes the Window on. Handles rather than
// pointers are kept across anything that can run program code, since a window may be destroyed
// meanwhile. The dialog item helpers are built on the general calls: they find a child by id, then
// read its text or send it a message.
static WindowManager& manager()
{
    return WindowManager::the();
}

static Window* window_or_fail(HWND hwnd)
{
    auto* window = manager().window(hwnd);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

static RECT to_api(Rect r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// A class can be named by a string or by an atom packed into the pointer. For an atom the view is
// empty and atom holds the low word; for a string atom is 0, so callers pick the kind by testing
// atom. A null name takes the first path and yields atom 0 with an empty view.
static std::u16string_view class_name_view(LPCWSTR name, uint16_t& atom)
{
    atom = 0;
    if (IS_INTRESOURCE(name)) {
        atom = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        return {};
    }
    return view_of(name);
}

// ---- Classes ----------------------------------------------------------------

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc || !wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass window_class;
    uint16_t atom;
    // The name is copied into the class's own string, so the caller's WNDCLASSW and its text need
    // not outlive the call.
    window_class.name = class_name_view(wc->lpszClassName, atom);
    window_class.style = wc->style;
    window_class.proc = wc->lpfnWndProc;
    window_class.class_extra = wc->cbClsExtra;
    window_class.window_extra = wc->cbWndExtra;
    window_class.instance = wc->hInstance;
    window_class.icon = wc->hIcon;
    window_class.cursor = wc->hCursor;
    window_class.background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        window_class.menu_name = view_of(wc->lpszMenuName);
    return manager().register_class(std::move(window_class));
}

BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE)
{
    uint16_t atom;
    auto name = class_name_view(class_name, atom);
    return manager().unregister_class(name, atom);
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR class_name, LPWNDCLASSW wc)
{
    uint16_t atom;
    auto name = class_name_view(class_name, atom);
    auto* window_class = manager().find_class(name, atom);
    if (!window_class || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = window_class->style;
    wc->lpfnWndProc = window_class->proc;
    wc->cbClsExtra = window_class->class_extra;
    wc->cbWndExtra = window_class->window_extra;
    wc->hInstance = static_cast<HINSTANCE>(window_class->instance);
    wc->hIcon = static_cast<HICON>(window_class->icon);
    wc->hCursor = static_cast<HCURSOR>(window_class->cursor);
    wc->hbrBackground = window_class->background;
    wc->lpszMenuName = nullptr;
    // This points into the manager's class record and is not a copy, so it is good only as long as
    // that record exists.
    wc->lpszClassName = window_class->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return 0;
    return copy_to_buffer(window->window_class->name, buffer, capacity);
}

// ---- Creation and destruction ----------------------------------------------

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    CreateParams params;
    params.ex_style = ex_style;
    params.class_name = class_name_view(class_name, params.class_atom);
    params.window_name = window_name;
    // Must be worked out before the next lines replace the CW_USEDEFAULT values it tests for.
    params.style = style;
    // CW_USEDEFAULT gives a top-level window the work area, a child nothing.
    params.default_position = x == CW_USEDEFAULT || width == CW_USEDEFAULT;
    // A default x overrides whatever y was passed, and a default width likewise overrides the
    // height. The marker has to be gone before the sums below, which would otherwise use it as a
    // real coordinate.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    // Rect holds edges, not sizes, and a negative size counts as 0: x 10 with width -5 gives left
    // and right both 10.
    params.rect = { x, y, x + std::max(0, width), y + std::max(0, height) };
    params.parent = parent;
    // The menu argument doubles as the control id of a child window, so it travels as a plain
    // integer.
    params.menu_or_id = reinterpret_cast<intptr_t>(menu);
    params.instance = instance;
    params.param = param;
    auto* window = manager().create_window(params);
    return window ? window->handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    return window && manager().destroy_window(window);
}

BOOL WINAPI IsWindow(HWND hwnd)
{
    // Looks the handle up directly, because asking about a dead handle is a legitimate question
    // here and must not set the last error.
    return manager().window(hwnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    return manager().is_really_visible(manager().window(hwnd));
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    auto* window = manager().window(hwnd);
    // Reads only the window's own flag; a disabled parent does not make its child report as
    // disabled.
    return window && !window->is_disabled_flag();
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd)
{
    auto* p = manager().window(parent);
    return p && manager().is_descendant(p, manager().window(hwnd));
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    auto* window = window_or_fail(hwnd);
    return window ? manager().enable_window(window, enable) : FALSE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int command)
{
    auto* window = window_or_fail(hwnd);
    return window ? manager().show_window(window, command) : FALSE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return FALSE;
    // SWP_NOZORDER makes the null insert_after irrelevant, and SWP_NOACTIVATE keeps a move from
    // changing the active window. The right and bottom edges are computed from the size.
    manager().set_window_pos(window, nullptr, { x, y, x + width, y + height },
        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return FALSE;
    manager().set_window_pos(window, insert_after, { x, y, x + cx, y + cy }, flags);
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW)) {
        // The window is looked up again by handle since moving it can run its procedure, which may
        // destroy it. Only a visible, enabled top-level window is activated.
        if (auto* w = manager().window(hwnd);
            w && !w->parent && w->is_visible_flag() && !w->is_disabled_flag())
            manager().set_active(w);
    }
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    auto* window = window_or_fail(hwnd);
    if (!window || !rect)
        return FALSE;
    *rect = to_api(manager().client_rect(window));
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto* window = window_or_fail(hwnd);
    if (!window || !rect)
        return FALSE;
    *rect = to_api(manager().window_rect_on_screen(window));
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point)
{
    auto* window = window_or_fail(hwnd);
    if (!window || !point)
        return FALSE;
    Point origin = manager().client_origin_on_screen(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point)
{
    auto* window = window_or_fail(hwnd);
    if (!window || !point)
        return FALSE;
    Point origin = manager().client_origin_on_screen(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null handle stands for the screen, whose origin is 0,0, so the same arithmetic covers
    // window to screen, screen to window and window to window.
    Point a {}, b {};
    if (from) {
        auto* window = window_or_fail(from);
        if (!window)
            return 0;
        a = manager().client_origin_on_screen(window);
    }
    if (to) {
        auto* window = window_or_fail(to);
        if (!window)
            return 0;
        b = manager().client_origin_on_screen(window);
    }
    // A point's screen position is the same in both systems, so the shift is the source origin
    // minus the target origin. From origin 30,40 to origin 10,50 the shift is 20,-10, and the
    // point 1,1 becomes 21,-9.
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Both shifts are packed as 16-bit halves, x in the low one. The mask keeps a negative x from
    // spilling into the upper half: 20,-10 gives 0xFFF60014. A result of 0 can mean no shift as
    // well as a bad handle.
    unsigned low = unsigned(dx) & 0xFFFF;
    unsigned high = unsigned(dy) & 0xFFFF;
    return int(low | (high << 16));
}

HWND WINAPI GetParent(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return nullptr;
    // A child answers with its parent, a top-level window with its owner. Null can therefore mean
    // an unowned top-level window as well as a bad handle.
    if (window->parent)
        return window->parent->handle;
    return window->owner ? window->owner->handle : nullptr;
}

HWND WINAPI SetParent(HWND hwnd, HWND new_parent)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return nullptr;
    auto* parent = new_parent ? window_or_fail(new_parent) : nullptr;
    // Refuses the window itself and anything below it as the new parent, as either would close a
    // loop in the tree and walks along it would not end.
    if (new_parent && (!parent || parent == window || manager().is_descendant(window, parent)))
        return nullptr;
    // Taken before the change, which overwrites it. Null is also the answer for a window that was
    // top-level.
    HWND previous = window->parent ? window->parent->handle : nullptr;
    manager().set_parent(window, parent);
    return previous;
}

HWND WINAPI GetWindow(HWND hwnd, UINT relation)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return nullptr;
    // Siblings are ordered topmost first, so next means further down and previous further up.
    // Top-level windows are siblings of one another in the manager's own list.
    auto const& siblings = window->parent ? window->parent->children : manager().top_levels();
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front()->handle;
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back()->handle;
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return (it == siblings.begin() || it == siblings.end()) ? nullptr : (*(it - 1))->handle;
    case GW_OWNER:
        return window->owner ? window->owner->handle : nullptr;
    case GW_CHILD:
        return window->children.empty() ? nullptr : window->children.front()->handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Visits the tree depth first, each child before its own children. It returns false once the
// callback has asked to stop, and that false ends the loops at every level above.
static bool enumerate_children(Window* parent, WNDENUMPROC callback, LPARAM param)
{
    // The handles are copied first because the callback may create, destroy or reorder windows,
    // which would invalidate an iteration over children. Windows added to this level during the
    // walk are not visited.
    std::vector<HWND> handles;
    for (auto* child : parent->children)
        handles.push_back(child->handle);
    for (auto handle : handles) {
        auto* child = manager().window(handle);
        if (!child)
            continue;
        if (!callback(handle, param))
            return false;
        // The callback may have destroyed the window just reported, so it is looked up afresh
        // before descending.
        if (auto* again = manager().window(handle); again && !enumerate_children(again, callback, param))
            return false;
    }
    return true;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    auto* window = window_or_fail(parent);
    if (!window || !callback)
        return FALSE;
    // The result is dropped on purpose: a callback that stops early still leaves the call
    // returning TRUE.
    enumerate_children(window, callback, param);
    return TRUE;
}

HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR window_name)
{
    uint16_t atom = 0;
    std::u16string_view name;
    if (class_name)
        name = class_name_view(class_name, atom);
    // A null class or title matches anything, and the first window in the list that passes both
    // tests wins. Class names are compared ignoring case, titles exactly and against the stored
    // text, without sending WM_GETTEXT.
    for (auto* top : manager().top_levels()) {
        if (class_name
            && !(atom ? top->window_class->atom == atom : equal_ignoring_case(top->window_class->name, name)))
            continue;
        if (window_name && top->text != view_of(window_name))
            continue;
        return top->handle;
    }
    return nullptr;
}

// ---- Window data ------------------------------------------------------------

// A dialog's DWL_ slots: the offsets of GetWindowLongW on 32-bit devices,
// and the pointer-spaced DWLP_ offsets of the pointer-sized calls.
enum class SlotWidth {
    Long,
    Pointer,
};

// Maps an offset to a field of the dialog's state: 0 is the message result, one step the dialog
// procedure, two steps the user value. The step is 4 for the Long calls and the pointer size for
// the others, so on a 64-bit build the user value is at 8 or 16. Null means the offset is not one
// of these, and the caller goes on to the extra bytes.
static intptr_t* dialog_slot(Window* window, int index, SlotWidth width)
{
    if (!is_dialog(window) || index < 0 || index >= DLGWINDOWEXTRA)
        return nullptr;
    auto& state = dialog_state(window);
    int step = width == SlotWidth::Long ? 4 : int(sizeof(void*));
    if (index == 0)
        return &state.message_result;
    if (index == step)
        return reinterpret_cast<intptr_t*>(&state.proc);
    if (index == 2 * step)
        return &state.user;
    return nullptr;
}

// Resolves an index in three stages: the negative GWL_ constants name fields of the window, then a
// dialog's slots are tried, and what remains is an offset into the extra bytes. set_window_value
// follows the same order, so a value is read from where it was written.
static LONG_PTR get_window_value(HWND hwnd, int index, SlotWidth width)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return 0;
    switch (index) {
    case GWL_STYLE:
        // Going through LONG sign-extends the 32 bits, so a style with the top bit set reads as
        // the same negative number through both the Long and the pointer-sized call.
        return LONG_PTR(LONG(window->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(window->ex_style));
    case GWL_ID:
        return window->id;
    case GWL_USERDATA:
        return window->user_data;
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->parent ? window->parent->handle
                : window->owner                          ? window->owner->handle
                                                         : nullptr);
    default:
        break;
    }
    if (auto* slot = dialog_slot(window, index, width))
        return *slot;
    int size = width == SlotWidth::Long ? 4 : int(sizeof(LONG_PTR));
    // The whole value must fit, not just its first byte: with 8 extra bytes a 4-byte read works at
    // offset 4 and fails at 5. The negative test comes first because the cast would turn such an
    // index into a huge number.
    if (index < 0 || size_t(index) + size > window->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (width == SlotWidth::Long) {
        LONG value;
        // Copied bytewise because the program picks the offset, which need not be aligned for the
        // type.
        std::memcpy(&value, window->extra.data() + index, 4);
        return value;
    }
    LONG_PTR value;
    std::memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
}

static LONG_PTR set_window_value(HWND hwnd, int index, LONG_PTR value, SlotWidth width)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return 0;
    // Read before anything is stored, since the old value is the result. A previous value of 0
    // looks the same as a failure, so only the last error tells them apart.
    LONG_PTR previous = get_window_value(hwnd, index, width);
    switch (index) {
    case GWL_STYLE: {
        uint32_t old_style = window->style;
        // Visibility and enabling change through their own calls' bookkeeping.
        window->style = uint32_t(value);
        // The exclusive or leaves the bits that changed. Only those for borders and scroll bars
        // alter the frame, so any other style change asks for no repaint here.
        if ((old_style ^ window->style) & (WS_BORDER | WS_DLGFRAME | WS_VSCROLL | WS_HSCROLL))
            manager().invalidate(window, nullptr, true);
        return previous;
    }
    case GWL_EXSTYLE:
        window->ex_style = uint32_t(value);
        return previous;
    case GWL_ID:
        window->id = value;
        return previous;
    case GWL_USERDATA:
        window->user_data = value;
        return previous;
    case GWL_WNDPROC:
        // A null procedure is refused, as the window would have nothing to call for its next
        // message.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->proc = reinterpret_cast<WindowProc>(value);
        return previous;
    case GWL_HINSTANCE:
        window->instance = reinterpret_cast<void*>(value);
        return previous;
    default:
        break;
    }
    if (auto* slot = dialog_slot(window, index, width)) {
        *slot = width == SlotWidth::Long && slot != reinterpret_cast<intptr_t*>(&window->dialog->proc)
            ? LONG_PTR(LONG(value))
            : value;
        return previous;
    }
    int size = width == SlotWidth::Long ? 4 : int(sizeof(LONG_PTR));
    if (index < 0 || size_t(index) + size > window->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (width == SlotWidth::Long) {
        // Narrowed first so that exactly four bytes are written and the neighbouring extra bytes
        // stay as they were.
        LONG narrow = LONG(value);
        std::memcpy(window->extra.data() + index, &narrow, 4);
    } else {
        std::memcpy(window->extra.data() + index, &value, sizeof value);
    }
    return previous;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index)
{
    return LONG(get_window_value(hwnd, index, SlotWidth::Long));
}
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value)
{
    return LONG(set_window_value(hwnd, index, value, SlotWidth::Long));
}
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index)
{
    return get_window_value(hwnd, index, SlotWidth::Pointer);
}
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return set_window_value(hwnd, index, value, SlotWidth::Pointer);
}

// ---- Text --------------------------------------------------------------------

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return FALSE;
    // Text goes through a message rather than straight into the window's field, so a control or a
    // replaced procedure can handle it its own way. A null text is sent as an empty string, which
    // spares the procedure a null check.
    return BOOL(manager().send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")));
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity)
{
    auto* window = window_or_fail(hwnd);
    if (!window || !buffer || capacity <= 0)
        return 0;
    return int(manager().send(window, WM_GETTEXT, WPARAM(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    return window ? int(manager().send(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// ---- Focus and activation ------------------------------------------------------

HWND WINAPI SetFocus(HWND hwnd)
{
    // Null is a valid request to take the focus away from every window, so it must not reach
    // window_or_fail, which would report an error.
    if (!hwnd)
        return manager().set_focus(nullptr);
    auto* window = window_or_fail(hwnd);
    if (!window)
        return nullptr;
    return manager().set_focus(window);
}

HWND WINAPI GetFocus(void)
{
    return manager().focus();
}

HWND WINAPI SetActiveWindow(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return nullptr;
    // Only top-level windows become active, so a child's handle stands for the window that
    // contains it.
    return manager().set_active(manager().top_level_of(window));
}

HWND WINAPI GetActiveWindow(void)
{
    return manager().active();
}

BOOL WINAPI SetForegroundWindow(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    if (!window)
        return FALSE;
    auto* top = manager().top_level_of(window);
    // A window that a modal dialog disabled hands the foreground to the
    // dialog on top of it.
    for (bool changed = true; changed && top->is_disabled_flag();) {
        changed = false;
        for (auto* other : manager().top_levels()) {
            if (other->owner == top && other->is_visible_flag()) {
                top = other;
                changed = true;
                break;
            }
        }
    }
    manager().set_active(top);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    return manager().active();
}

SHORT WINAPI GetKeyState(int virtual_key)
{
    return manager().key_state(unsigned(virtual_key));
}
SHORT WINAPI GetAsyncKeyState(int virtual_key)
{
    return manager().key_state(unsigned(virtual_key));
}

// ---- Dialog items ----------------------------------------------------------------

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    auto* window = window_or_fail(dialog);
    if (!window)
        return nullptr;
    for (auto* child : window->children) {
        // Ids are compared by their low words, so an id of -1 finds a child stored as 0xFFFF. Only
        // direct children are searched, and among duplicates the topmost wins.
        if (LOWORD(child->id) == LOWORD(id))
            return child->handle;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd)
{
    auto* window = window_or_fail(hwnd);
    return window && window->parent ? int(window->id) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item still leaves a terminated empty string, so a caller that ignores the
        // result does not read an uninitialised buffer.
        if (buffer && capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(item, buffer, capacity));
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // The same bits print differently by signedness: 0xFFFFFFFF becomes -1 when signed and
    // 4294967295 otherwise. The digits are ASCII, so widening each char gives valid UTF-16.
    std::string digits = is_signed ? std::to_string(int(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Accepts optional spaces, a sign if is_signed, at least one digit and trailing spaces, and
// nothing else. Since 0 is returned for failures too, translated is cleared at the start and set
// only once the whole text has passed.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    char16_t buffer[32];
    if (translated)
        *translated = FALSE;
    if (!GetDlgItemTextW(dialog, id, buffer, 32))
        return 0;
    char16_t const* p = buffer;
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (is_signed && (*p == u'-' || *p == u'+'))
        negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9')
        return 0;
    uint64_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the number
        // is. The signed limit is 0x80000000 because the sign may be a minus: -2147483648 is
        // valid.
        if (value > (is_signed ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    while (*p == u' ')
        ++p;
    // Rejects leftover text such as the x in 12x, and a signed 2147483648 without a minus, which
    // the looser limit in the loop let through.
    if (*p || (is_signed && !negative && value > 0x7FFFFFFF))
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? UINT(-int64_t(value)) : UINT(value);
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wparam, lparam) : 0;
}

// Buttons answer BM_SETCHECK (0xF1) and BM_GETCHECK (0xF0).
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageW(item, 0x00F1, check, 0);
    // TRUE says only that the item exists; the button's own answer is not looked at.
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageW(item, 0x00F0, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id)
{
    // Every id in the range gets a message, 1 for the chosen button and 0 for the others, so the
    // old choice is cleared without knowing which it was. Gaps in the numbering are skipped. With
    // 10 to 12 and check_id 11 the states become 0, 1, 0, and a check_id outside the range clears
    // them all.
    for (int id = first_id; id <= last_id; ++id) {
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageW(item, 0x00F1, id == check_id ? 1 : 0, 0);
    }
    return TRUE;
}
