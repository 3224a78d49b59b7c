// Window classes, window creation and destruction, the window tree and
// z-order, and geometry (SetWindowPos, ShowWindow, EnableWindow).
#include "Text16.h"
#include "WindowManager.h"

#include <gdi/GdiDevice.h>
#include <kernel/LastError.h>

#include <windows.h>

#include <algorithm>
#include <cassert>

namespace User {

// Keeps the window records and takes them through their life: a class is registered, a window is
// made from it, linked below its parent or into the top-level list, then moved, shown, enabled and
// at last destroyed. m_windows owns the live records, while the tree holds plain pointers. Sending
// a message runs a window procedure that may destroy windows, so the longer methods keep the
// handle and look it up again afterwards. A destroyed record moves to m_destroyed, so pointers
// held further up the call stack do not dangle at once. Rectangles are relative to the parent's
// client area and turned into screen coordinates on demand.
bool Window::is_visible_flag() const
{
    return style & WS_VISIBLE;
}
bool Window::is_disabled_flag() const
{
    return style & WS_DISABLED;
}

WindowManager& WindowManager::the()
{
    static WindowManager manager;
    return manager;
}

WindowManager::WindowManager()
{
    // (HBRUSH)(COLOR_x + 1) brushes reach GDI as indexes; GDI asks us what
    // colour they are.
    Gdi::set_system_color_resolver([](int index) -> uint32_t { return GetSysColor(index); });
    // A new manager starts in the state reset() leaves behind, with the dialog class registered.
    reset();
}

// Runs from the constructor through reset(), while the() is still initialising its static object,
// so it works on the manager it is handed: calling the() here would re-enter that initialisation.
static void register_dialog_class(WindowManager& manager)
{
    WindowClass dialog_class;
    dialog_class.name = u"#32770";
    // 0x8002 is 32770, the number in the class name. A preset atom is kept by register_class and
    // lies below 0xC000, where the atoms it hands out itself begin.
    dialog_class.atom = 0x8002;
    dialog_class.proc = reinterpret_cast<WindowProc>(&DefDlgProcW);
    dialog_class.window_extra = DLGWINDOWEXTRA;
    // A class background may be a system colour index plus one, which keeps colour 0 apart from a
    // null brush.
    dialog_class.background = reinterpret_cast<void*>(COLOR_WINDOW + 1);
    manager.register_class(std::move(dialog_class));
}

// Windows go first and through destroy_window, so their procedures still get the closing messages
// while the classes they point to exist. The handle and atom counters are not set back, so a
// handle from before the reset does not match a window made after it.
void WindowManager::reset()
{
    // Asks for the last window afresh each round, because destroying one also removes the windows
    // it owns from this list.
    while (!m_top_levels.empty())
        destroy_window(m_top_levels.back());
    m_windows.clear();
    m_destroyed.clear();
    m_classes.clear();
    m_posted.clear();
    m_quit.reset();
    m_focus = nullptr;
    m_active = nullptr;
    m_timers.clear();
    m_hot_keys.clear();
    m_key_route.clear();
    std::fill(std::begin(m_key_down), std::end(m_key_down), 0);
    register_dialog_class(*this);
}

// ---- Classes ----------------------------------------------------------------

uint16_t WindowManager::register_class(WindowClass window_class)
{
    if (!window_class.proc || window_class.name.empty() || window_class.class_extra < 0
        || window_class.window_extra < 0) {
        Kernel::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Names are compared without regard to case, so "Edit" and "EDIT" are the same class. The
    // instance plays no part in the comparison.
    if (find_class(window_class.name, 0)) {
        Kernel::set_last_error(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The first class without an atom of its own gets 0xC000, the next 0xC001.
    if (!window_class.atom)
        window_class.atom = m_next_atom++;
    // Classes are allocated one by one, so the pointers windows keep to them survive when the
    // vector grows.
    m_classes.push_back(std::make_unique<WindowClass>(std::move(window_class)));
    return m_classes.back()->atom;
}

// A nonzero atom decides alone and the name is ignored; the name counts when the atom is 0.
WindowClass* WindowManager::find_class(std::u16string_view name, uint16_t atom)
{
    for (auto& window_class : m_classes) {
        if (atom ? window_class->atom == atom : equal_ignoring_case(window_class->name, name))
            return window_class.get();
    }
    return nullptr;
}

bool WindowManager::unregister_class(std::u16string_view name, uint16_t atom)
{
    auto* window_class = find_class(name, atom);
    if (!window_class) {
        Kernel::set_last_error(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // Each live window points to its class. The count goes up in create_window and down in
    // finish_destroy.
    if (window_class->window_count > 0) {
        Kernel::set_last_error(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    std::erase_if(m_classes, [&](auto const& c) { return c.get() == window_class; });
    return true;
}

// ---- The window tree --------------------------------------------------------

Window* WindowManager::window(WindowHandle handle) const
{
    if (!handle)
        return nullptr;
    // A destroyed window has left this map, so its old handle gives nullptr. Callers rely on this
    // to notice that a window went away during a send.
    auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Follows parents but not owners: for a control in an owned dialog the answer is the dialog, not
// the dialog's owner.
Window* WindowManager::top_level_of(Window* window) const
{
    while (window && window->parent)
        window = window->parent;
    return window;
}

// A window does not count as its own descendant, so callers that mean the whole subtree compare
// for equality as well.
bool WindowManager::is_descendant(Window* ancestor, Window* window) const
{
    for (auto* w = window ? window->parent : nullptr; w; w = w->parent) {
        if (w == ancestor)
            return true;
    }
    return false;
}

bool WindowManager::is_really_visible(Window* window) const
{
    for (auto* w = window; w; w = w->parent) {
        if (!w->is_visible_flag())
            return false;
    }
    // The loop does not run for a null window, which must not pass as visible.
    return window != nullptr;
}

bool WindowManager::is_really_enabled(Window* window) const
{
    for (auto* w = window; w; w = w->parent) {
        if (w->is_disabled_flag())
            return false;
    }
    return window != nullptr;
}

// Checks the request, links the record into the tree, then sends the creation messages. Returns
// nullptr for a bad request, when the procedure turns the window down, and when the window was
// destroyed along the way. The dialog state is moved out of the parameters, so they cannot serve
// for a second dialog.
Window* WindowManager::create_window(CreateParams& params)
{
    auto* window_class = find_class(params.class_name, params.class_atom);
    if (!window_class) {
        Kernel::set_last_error(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent_or_owner = nullptr;
    if (params.parent) {
        parent_or_owner = window(params.parent);
        if (!parent_or_owner) {
            Kernel::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    // WS_POPUP wins over WS_CHILD: with both set the window becomes a top-level one, and the given
    // parent leads to its owner.
    bool is_child = (params.style & WS_CHILD) && !(params.style & WS_POPUP);
    if (is_child && !parent_or_owner) {
        Kernel::set_last_error(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    auto owned = std::make_unique<Window>();
    auto* window = owned.get();
    // Handles look like the device's: small, word-aligned and never reused,
    // so a stale handle is refused instead of reaching a newer window.
    window->handle = reinterpret_cast<WindowHandle>(uintptr_t(0x10000) + 4 * ++m_next_handle);
    window->window_class = window_class;
    // Held back until show_window at the end. With the bit already set, show_window would see no
    // change and skip WM_SHOWWINDOW and the first invalidation.
    window->style = params.style & ~WS_VISIBLE;
    window->ex_style = params.ex_style;
    window->proc = window_class->proc;
    window->instance = params.instance;
    window->extra.assign(size_t(window_class->window_extra), 0);
    window->dialog = std::move(params.dialog);
    if (is_child) {
        window->parent = parent_or_owner;
        window->id = params.menu_or_id;
    } else {
        // An owner is a top-level window: if a control is passed as the parent, the window around
        // it becomes the owner.
        window->owner = top_level_of(parent_or_owner);
    }

    Rect rect = params.rect;
    // The default replaces size as well as position. A top-level window fills the work area; a
    // child starts out empty at 0,0.
    if (params.default_position) {
        Rect area = host().screen().work_area();
        rect = is_child ? Rect { 0, 0, 0, 0 } : area;
    }
    window->rect = rect;

    // From here on the map owns the record, and a failure has to go through destroy_window, which
    // undoes the map entry, the class count and the link in the tree.
    m_windows.emplace(window->handle, std::move(owned));
    ++window_class->window_count;
    // New children go to the bottom of their siblings, so the z-order is the
    // order of creation and with it the dialog's tab order; new top-level
    // windows go to the top.
    if (is_child) {
        window->parent->children.push_back(window);
    } else {
        // Topmost windows form a group at the front of the list. With T1, T2, A, B present, a
        // plain window goes between T2 and A, a topmost one before T1.
        auto first_plain = std::find_if(m_top_levels.begin(), m_top_levels.end(),
            [&](Window* w) { return !(w->ex_style & WS_EX_TOPMOST); });
        m_top_levels.insert((window->ex_style & WS_EX_TOPMOST) ? m_top_levels.begin() : first_plain, window);
    }

    CREATESTRUCTW create {};
    create.lpCreateParams = params.param;
    create.hInstance = static_cast<HINSTANCE>(params.instance);
    create.hMenu = is_child ? nullptr : reinterpret_cast<HMENU>(params.menu_or_id);
    create.hwndParent = params.parent;
    create.x = rect.left;
    create.y = rect.top;
    create.cx = rect.width();
    create.cy = rect.height();
    // The procedure is told the requested style, WS_VISIBLE included, although the window itself
    // does not carry that bit yet.
    create.style = LONG(params.style);
    create.lpszName = params.window_name;
    create.lpszClass = window_class->name.c_str();
    create.dwExStyle = params.ex_style;

    // The procedure may destroy the window during any of the messages that follow. The handle can
    // be checked then; the pointer alone tells nothing.
    WindowHandle handle = window->handle;
    if (!send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        if (auto* w = this->window(handle))
            destroy_window(w);
        return nullptr;
    }
    // The lookup comes first, since the window may be gone even when WM_NCCREATE was accepted. An
    // answer of -1 cancels the creation, and destroy_window then sends the usual closing messages.
    if (!this->window(handle) || send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (auto* w = this->window(handle))
            destroy_window(w);
        return nullptr;
    }
    window = this->window(handle);
    if (!window)
        return nullptr;
    window->created = true;
    // WM_SIZE reports the client area, not the window: a 100 by 50 child with a border and no
    // scroll bars is told 98 by 48.
    Rect client = client_rect(window);
    send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
    send(window, WM_MOVE, 0, MAKELPARAM(window->rect.left, window->rect.top));
    if (is_child && !(window->ex_style & WS_EX_NOPARENTNOTIFY) && this->window(handle))
        send(window->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, window->id),
            reinterpret_cast<LPARAM>(handle));
    window = this->window(handle);
    if (window && (params.style & WS_VISIBLE))
        show_window(window, SW_SHOW);
    // Showing the window runs its procedure too, so one last lookup decides what the caller gets.
    return this->window(handle);
}

// Takes the focus and the activation away first, then sends the destroy messages, unlinks the
// window and repaints what it covered. Once send_destroy has marked the window, a nested call for
// it, say from its own WM_DESTROY, returns false.
bool WindowManager::destroy_window(Window* window)
{
    if (!window || window->destroying)
        return false;
    picture_changed();
    // Owned windows (a dialog's pop-ups) go first, as the API reference says.
    std::vector<WindowHandle> owned;
    // The handles are collected first because destroying a window changes m_top_levels, and one
    // owned window may take others on the list with it.
    for (auto* top : m_top_levels) {
        if (top->owner == window)
            owned.push_back(top->handle);
    }
    for (auto handle : owned) {
        if (auto* w = this->window(handle))
            destroy_window(w);
    }

    // Both are read now, as the visible bit and the link to the parent, on which they depend, are
    // cleared further down.
    bool was_visible = is_really_visible(window);
    Rect old_screen_rect = window_rect_on_screen(window);
    if (auto* focused = this->window(m_focus);
        focused && (focused == window || is_descendant(window, focused))) {
        // Cleared before the message, so focus() already answers null while the procedure handles
        // WM_KILLFOCUS.
        m_focus = nullptr;
        send(focused, WM_KILLFOCUS, 0, 0);
    }
    // Just the window this call is for is reported to its parent. The children that go down with
    // it are destroyed through send_destroy, without a notification.
    if (window->is_child() && !(window->ex_style & WS_EX_NOPARENTNOTIFY) && !window->parent->destroying)
        send(window->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, window->id),
            reinterpret_cast<LPARAM>(window->handle));
    window->style &= ~WS_VISIBLE;
    if (!window->is_child() && m_active == window->handle)
        activate_after_loss(window);

    destroy_recursively(window);

    // The record has moved to m_destroyed but still has its parent, since finish_destroy clears
    // that link in the children, not in the window itself. It has to be read before unlink()
    // clears it.
    Window* parent = window->parent;
    unlink(window);
    if (was_visible) {
        if (parent) {
            Point origin = client_origin_on_screen(parent);
            // Back from the screen to the parent's client area: a window at 50,60 under a client
            // origin of 40,40 lies at 10,20.
            Rect in_parent = old_screen_rect.translated(-origin.x, -origin.y);
            invalidate(parent, &in_parent, true);
        } else {
            for (auto* top : m_top_levels) {
                Rect overlap = old_screen_rect.intersected(window_rect_on_screen(top));
                if (!overlap.is_empty())
                    invalidate(top, nullptr, true);
            }
        }
    }
    return true;
}

// WM_DESTROY goes to the window and then down to its children; WM_NCDESTROY
// comes back up, children before parents, as the API reference describes.
void WindowManager::send_destroy(Window* window)
{
    // Set before the message goes out, so a DestroyWindow call from inside WM_DESTROY is refused
    // instead of starting over.
    window->destroying = true;
    WindowHandle handle = window->handle;
    send(window, WM_DESTROY, 0, 0);
    // Children may be destroyed by the parent's WM_DESTROY; walk a copy.
    std::vector<WindowHandle> children;
    if (auto* w = this->window(handle)) {
        for (auto* child : w->children)
            children.push_back(child->handle);
    }
    for (auto child_handle : children) {
        if (auto* child = this->window(child_handle); child && !child->destroying)
            send_destroy(child);
    }
}

// The second pass, from the leaves up. The window stays reachable by its handle during
// WM_NCDESTROY; after that its resources are released and the record leaves the map.
void WindowManager::finish_destroy(Window* window)
{
    WindowHandle handle = window->handle;
    std::vector<WindowHandle> children;
    for (auto* child : window->children)
        children.push_back(child->handle);
    for (auto child_handle : children) {
        if (auto* child = this->window(child_handle))
            finish_destroy(child);
    }
    std::erase_if(m_timers, [&](Timer const& t) { return t.hwnd == handle; });
    std::erase_if(m_hot_keys, [&](HotKey const& h) { return h.hwnd == handle; });
    send(window, WM_NCDESTROY, 0, 0);
    // A control's state dies with its window, even when its procedure was
    // replaced and never saw the WM_NCDESTROY.
    auto control_state = std::move(window->control_state);
    // The state was moved out first, so while its destructor runs the window no longer has a
    // control state to reach.
    control_state.reset();
    // A font the dialog does not own is left alone. An owned one lasts until after WM_NCDESTROY,
    // so the procedure can use it up to its last message.
    if (window->dialog && window->dialog->owns_font && window->dialog->font) {
        DeleteObject(window->dialog->font);
        window->dialog->font = nullptr;
    }
    if (window->surface) {
        release_surface(window->surface);
        window->surface = nullptr;
    }
    // The record stays until no call can still be using it.
    for (auto* child : window->children)
        child->parent = nullptr;
    window->children.clear();
    auto it = m_windows.find(handle);
    if (it != m_windows.end()) {
        --it->second->window_class->window_count;
        // Moving the owning pointer leaves the record at its address, so callers further up can
        // still read it, while a lookup by handle now fails.
        m_destroyed.push_back(std::move(it->second));
        m_windows.erase(it);
    }
}

// Two passes over the subtree. For a parent P with a child C the order is WM_DESTROY to P,
// WM_DESTROY to C, WM_NCDESTROY to C, WM_NCDESTROY to P.
void WindowManager::destroy_recursively(Window* window)
{
    WindowHandle handle = window->handle;
    send_destroy(window);
    if (auto* w = this->window(handle))
        finish_destroy(w);
}

// The parent pointer tells which list holds the window, so it must still be intact here and is
// cleared last. The owner stays as it is.
void WindowManager::unlink(Window* window)
{
    if (window->parent)
        std::erase(window->parent->children, window);
    else
        std::erase(m_top_levels, window);
    window->parent = nullptr;
}

// While a dispatch is running, a call further up the stack may still hold a pointer to one of
// these records.
void WindowManager::free_destroyed()
{
    if (m_dispatch_depth == 0)
        m_destroyed.clear();
}

// ---- Geometry ----------------------------------------------------------------

static int frame_width(Window const* window)
{
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so testing for any of its bits would take
    // a merely bordered window for one with a caption.
    bool top_level_with_caption = !window->parent && (window->style & WS_CAPTION) == WS_CAPTION;
    // Smartphone windows show their caption in the shared title bar and have
    // no frame of their own.
    if (top_level_with_caption)
        return 0;
    // Several border styles at once still make a frame of one pixel. A child with a caption gets
    // it too.
    if ((window->style & (WS_BORDER | WS_DLGFRAME))
        || (window->ex_style & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)))
        return 1;
    return 0;
}

Rect WindowManager::client_area_in_window(Window* window) const
{
    int frame = frame_width(window);
    Rect area { frame, frame, window->rect.width() - frame, window->rect.height() - frame };
    if (window->style & WS_VSCROLL)
        area.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (window->style & WS_HSCROLL)
        area.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // Keeps the area from turning negative in tiny windows: at width 1 with a frame of 1, left is
    // 1 and right 0, so right is raised to 1 and the width is 0.
    area.right = std::max(area.left, area.right);
    area.bottom = std::max(area.top, area.bottom);
    return area;
}

Rect WindowManager::client_rect(Window* window) const
{
    Rect area = client_area_in_window(window);
    return { 0, 0, area.width(), area.height() };
}

Point WindowManager::client_origin_on_screen(Window* window) const
{
    Rect screen = window_rect_on_screen(window);
    Rect area = client_area_in_window(window);
    return { screen.left + area.left, screen.top + area.top };
}

// Climbs to the top-level window by way of client_origin_on_screen, which calls back here for the
// parent. A child at 5,5 in a window at 10,30 with a frame of 1 ends up at 16,36.
Rect WindowManager::window_rect_on_screen(Window* window) const
{
    if (!window->parent)
        return window->rect;
    Point origin = client_origin_on_screen(window->parent);
    return window->rect.translated(origin.x, origin.y);
}

// Applies the z-order, then the rectangle, then showing or hiding, and reports the outcome last.
// The rectangle is in the parent's client coordinates, or the screen's for a top-level window.
// WM_WINDOWPOSCHANGED is the one message sent directly from here; WM_SIZE and WM_MOVE are not.
void WindowManager::set_window_pos(Window* window, WindowHandle insert_after, Rect rect, unsigned flags)
{
    picture_changed();
    WindowHandle handle = window->handle;
    Rect old_rect = window->rect;
    // Shifts the requested rectangle to the old corner and keeps its size: from an old corner of
    // 10,10, a request for 0,0 to 100,40 becomes 10,10 to 110,50. The size step below builds on
    // the corrected corner, so both flags together give the old rectangle.
    if (flags & SWP_NOMOVE)
        rect = rect.translated(old_rect.left - rect.left, old_rect.top - rect.top);
    if (flags & SWP_NOSIZE) {
        rect.right = rect.left + old_rect.width();
        rect.bottom = rect.top + old_rect.height();
    }
    bool moved = rect.left != old_rect.left || rect.top != old_rect.top;
    bool sized = rect.width() != old_rect.width() || rect.height() != old_rect.height();

    if (!(flags & SWP_NOZORDER)) {
        auto& siblings = window->parent ? window->parent->children : m_top_levels;
        std::erase(siblings, window);
        // The front is also the fallback when insert_after is no known window or not a sibling.
        // The iterator is taken after the erase, which would have invalidated it.
        auto position = siblings.begin();
        if (insert_after == HWND_BOTTOM) {
            position = siblings.end();
        } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST
            || insert_after == HWND_NOTOPMOST) {
            // The topmost bit is changed before the position is chosen, since the test below reads
            // it. Children do not take part in the topmost group.
            if (!window->parent && insert_after == HWND_TOPMOST)
                window->ex_style |= WS_EX_TOPMOST;
            if (!window->parent && insert_after == HWND_NOTOPMOST)
                window->ex_style &= ~WS_EX_TOPMOST;
            if (!window->parent && !(window->ex_style & WS_EX_TOPMOST))
                position = std::find_if(siblings.begin(), siblings.end(),
                    [](Window* w) { return !(w->ex_style & WS_EX_TOPMOST); });
        } else if (auto* after = this->window(insert_after)) {
            auto it = std::find(siblings.begin(), siblings.end(), after);
            position = it == siblings.end() ? siblings.begin() : it + 1;
        }
        siblings.insert(position, window);
        if (is_really_visible(window))
            invalidate(window, nullptr, true);
    }

    if (moved || sized) {
        bool visible = is_really_visible(window);
        if (visible) {
            // The uncovered area of the parent (or of the windows below) is
            // repainted; the window itself repaints whole. Unlike the desktop
            // this happens with SWP_NOREDRAW too, so a frame never shows
            // stale pixels.
            if (window->parent) {
                // A child's rectangle is already in its parent's client coordinates, so it can be
                // passed on as it is.
                invalidate(window->parent, &old_rect, true);
            } else {
                for (auto* top : m_top_levels) {
                    if (top != window && !old_rect.intersected(top->rect).is_empty())
                        invalidate(top, nullptr, true);
                }
            }
        }
        // Changed between the two invalidations: the one above is about the old place, the one
        // below must see the new size.
        window->rect = rect;
        if (visible)
            invalidate(window, nullptr, true);
    }

    // Comes after the move, so the window appears in its new place at once. With both flags set,
    // showing wins.
    if (flags & SWP_SHOWWINDOW)
        show_window(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        show_window(window, SW_HIDE);

    // Showing or hiding ran window procedures, which may have destroyed the window.
    if (!this->window(handle))
        return;
    // With position, size and z-order all left alone, showing or hiding by itself sends no
    // WM_WINDOWPOSCHANGED.
    if (moved || sized || !(flags & SWP_NOZORDER) || (flags & SWP_FRAMECHANGED)) {
        WINDOWPOS position {};
        position.hwnd = handle;
        position.hwndInsertAfter = insert_after;
        position.x = rect.left;
        position.y = rect.top;
        position.cx = rect.width();
        position.cy = rect.height();
        // Reports what really changed: a move to the place the window already had is marked
        // SWP_NOMOVE even if the caller did not pass that flag.
        position.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
        send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
}

// Returns whether the window's own visible bit was set before, not whether the call worked. A
// child of a hidden parent can therefore count as visible here.
bool WindowManager::show_window(Window* window, int command)
{
    bool was_visible = window->is_visible_flag();
    // Every command but SW_HIDE shows the window; none of them changes its rectangle here.
    bool show = command != SW_HIDE;
    // With nothing to change there is no message and no repaint, but showing a visible top-level
    // window again still activates it, unless the command forbids that or the window is disabled.
    if (show == was_visible) {
        if (show && !window->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE
            && command != SW_SHOWMINNOACTIVE && m_active != window->handle && !window->is_disabled_flag())
            set_active(window);
        return was_visible;
    }
    WindowHandle handle = window->handle;
    picture_changed();
    // Sent before the bit changes, so the procedure still finds the old visibility.
    send(window, WM_SHOWWINDOW, show, 0);
    window = this->window(handle);
    if (!window)
        return was_visible;
    if (show) {
        window->style |= WS_VISIBLE;
        invalidate(window, nullptr, true);
        if (!window->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE
            && command != SW_SHOWMINNOACTIVE)
            set_active(window);
    } else {
        Rect screen_rect = window_rect_on_screen(window);
        window->style &= ~WS_VISIBLE;
        if (window->parent) {
            Rect old_rect = window->rect;
            invalidate(window->parent, &old_rect, true);
        } else {
            for (auto* top : m_top_levels) {
                if (top != window && !screen_rect.intersected(top->rect).is_empty())
                    invalidate(top, nullptr, true);
            }
            // The window is already marked hidden when the activation moves on.
            if (m_active == handle)
                activate_after_loss(window);
        }
    }
    return was_visible;
}

// Returns whether the window was disabled before, as EnableWindow does. Asking for the state it
// already has sends no WM_ENABLE.
bool WindowManager::enable_window(Window* window, bool enable)
{
    bool was_disabled = window->is_disabled_flag();
    if (was_disabled == !enable)
        return was_disabled;
    WindowHandle handle = window->handle;
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // A disabled window cannot keep the keyboard focus.
        if (auto* focused = this->window(m_focus);
            focused && (focused == window || is_descendant(window, focused)))
            set_focus(nullptr);
    }
    // Taking the focus away may have run procedures, so the window is looked up again before
    // WM_ENABLE and once more before the repaint.
    if (auto* w = this->window(handle)) {
        send(w, WM_ENABLE, enable, 0);
        if (auto* again = this->window(handle); again && is_really_visible(again))
            invalidate(again, nullptr, true);
    }
    return was_disabled;
}

// Shifts the direct children; those further down come along because their rectangles are relative
// to their parents. The children get no message about it.
void WindowManager::move_children(Window* window, int dx, int dy)
{
    picture_changed();
    for (auto* child : window->children)
        child->rect = child->rect.translated(dx, dy);
    invalidate(window, nullptr, true);
}

// Puts the window in front of its new siblings, or of the top-level windows when new_parent is
// null. The new parent must not be the window itself or one of its descendants, or the walks up
// the parent chain would not end. The style bits stay as they are.
void WindowManager::set_parent(Window* window, Window* new_parent)
{
    picture_changed();
    bool visible = is_really_visible(window);
    if (visible && window->parent) {
        Rect old_rect = window->rect;
        invalidate(window->parent, &old_rect, true);
    }
    unlink(window);
    if (new_parent) {
        window->parent = new_parent;
        // A child has a parent and no owner, so an ownership from its time as a top-level window
        // ends here.
        window->owner = nullptr;
        new_parent->children.insert(new_parent->children.begin(), window);
    } else {
        window->parent = nullptr;
        m_top_levels.insert(m_top_levels.begin(), window);
    }
    // Tested afresh, because the new ancestors may be hidden where the old ones were not, or the
    // other way round.
    if (is_really_visible(window))
        invalidate(window, nullptr, true);
}

}
