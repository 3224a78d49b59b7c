// Keyboard focus and window activation: WM_KILLFOCUS / WM_SETFOCUS around a
// focus change, WM_NCACTIVATE and WM_ACTIVATE around an activation, and the
// choice of the next active window when the active one goes away.
#include "DialogState.h"
#include "WindowManager.h"

#include <windows.h>

namespace User {

WindowHandle WindowManager::set_focus(Window* window)
{
    WindowHandle previous = m_focus;
    if (!window) {
        m_focus = nullptr;
        if (auto* old = this->window(previous))
            send(old, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    WindowHandle handle = window->handle;
    // A window of an inactive top-level window activates that one first.
    auto* top = top_level_of(window);
    if (top->handle != m_active) {
        set_active(top);
        window = this->window(handle);
        if (!window)
            return previous;
        previous = m_focus;
    }
    if (previous == handle)
        return previous;
    if (auto* old = this->window(previous))
        send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (!this->window(handle))
        return previous;
    m_focus = handle;
    send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    if (m_focus == handle) {
        if (auto* focused = this->window(handle))
            scroll_into_view(focused);
    }
    return previous;
}

WindowHandle WindowManager::set_active(Window* window)
{
    WindowHandle previous = m_active;
    WindowHandle handle = window ? window->handle : nullptr;
    if (previous == handle)
        return previous;
    if (auto* old = this->window(previous)) {
        send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(handle));
        send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(handle));
        // The focus belongs to the active window; it goes with it.
        if (auto* focused = this->window(m_focus);
            focused && top_level_of(focused) == this->window(previous)) {
            m_focus = nullptr;
            send(focused, WM_KILLFOCUS, 0, 0);
        }
    }
    window = this->window(handle);
    m_active = window ? handle : nullptr;
    if (!window)
        return previous;
    // The active window comes to the top of its band.
    picture_changed();
    std::erase(m_top_levels, window);
    auto position = (window->ex_style & WS_EX_TOPMOST)
        ? m_top_levels.begin()
        : std::find_if(m_top_levels.begin(), m_top_levels.end(),
            [](Window* w) { return !(w->ex_style & WS_EX_TOPMOST); });
    m_top_levels.insert(position, window);
    // Its own pop-ups (a menu bar, a menu) stay above it.
    std::vector<Window*> owned;
    for (auto* top : m_top_levels) {
        if (top->owner == window && !(top->ex_style & WS_EX_TOPMOST))
            owned.push_back(top);
    }
    for (auto* top : owned) {
        std::erase(m_top_levels, top);
        auto at = std::find(m_top_levels.begin(), m_top_levels.end(), window);
        m_top_levels.insert(at, top);
    }
    if (is_really_visible(window))
        invalidate(window, nullptr, false);
    send(window, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
    send(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    return previous;
}

void WindowManager::activate_after_loss(Window* lost)
{
    // The owner takes over when it can, else the topmost other window that
    // is visible and enabled; with none, nothing is active.
    Window* next = nullptr;
    if (lost->owner && lost->owner->is_visible_flag() && !lost->owner->is_disabled_flag()
        && !lost->owner->destroying)
        next = lost->owner;
    for (auto* top : m_top_levels) {
        if (next)
            break;
        if (top != lost && top->is_visible_flag() && !top->is_disabled_flag() && !top->destroying
            && top->owner != lost)
            next = top;
    }
    set_active(next);
}

}
