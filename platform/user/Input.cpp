// Input from the host turned into messages: hot keys first (WM_HOTKEY to the
// registering window while its top-level window is active), then keys and
// characters to the focused window, or to the active window when nothing has
// the focus; a typed character is routed first (TypedInput.cpp). Timers run
// on the device clock.
#include "WindowManager.h"

#include <kernel/LastError.h>

#include <windows.h>

#include <algorithm>

namespace User {

// How far behind a due timer may be and still be handled as at its due time.
constexpr int64_t catch_up_limit_ms = 60'000;

HotKey const* WindowManager::hot_key_for(unsigned virtual_key) const
{
    HotKey const* best = nullptr;
    for (auto const& hot_key : m_hot_keys) {
        if (hot_key.virtual_key != virtual_key)
            continue;
        // The registering window's top-level window must be the active one,
        // or be owned by it (a soft-key bar is a pop-up of its dialog).
        auto* top = top_level_of(window(hot_key.hwnd));
        if (!top || (top->handle != m_active && !(top->owner && top->owner->handle == m_active)))
            continue;
        if (!best || hot_key.order > best->order)
            best = &hot_key;
    }
    return best;
}

std::optional<Message> WindowManager::message_from_input(InputEvent& input)
{
    auto message = message_from_input_unstamped(input);
    if (message && input.time_ms) {
        message->time = uint32_t(*input.time_ms);
        message->event_ms = input.time_ms;
    }
    return message;
}

std::optional<Message> WindowManager::message_from_input_unstamped(InputEvent& input)
{
    uint32_t time = now_ms();
    switch (input.kind) {
    case InputKind::Call:
        if (input.call)
            input.call();
        return std::nullopt;
    case InputKind::Wake:
        return std::nullopt;
    case InputKind::KeyDown:
    case InputKind::KeyUp: {
        unsigned vk = input.code & 0xFF;
        bool down = input.kind == InputKind::KeyDown;
        bool was_down = m_key_down[vk];
        m_key_down[vk] = down;
        std::optional<HotKey> route;
        if (down) {
            if (auto const* hot_key = hot_key_for(vk))
                route = *hot_key;
            m_key_route[vk] = route;
        } else if (auto it = m_key_route.find(vk); it != m_key_route.end()) {
            route = it->second;
            m_key_route.erase(it);
        }
        if (route && window(route->hwnd)) {
            unsigned modifiers = route->modifiers & ~MOD_KEYUP;
            if (!down)
                modifiers |= MOD_KEYUP;
            return Message { route->hwnd, WM_HOTKEY, uintptr_t(route->id), MAKELPARAM(modifiers, vk), time,
                {} };
        }
        WindowHandle target = m_focus ? m_focus : m_active;
        if (!window(target))
            return std::nullopt;
        intptr_t lparam = 1;
        if (down && was_down)
            lparam |= intptr_t(1) << 30;
        if (!down)
            lparam |= (intptr_t(1) << 30) | (intptr_t(1) << 31);
        return Message { target, unsigned(down ? WM_KEYDOWN : WM_KEYUP), vk, lparam, time, {} };
    }
    case InputKind::Char: {
        if (unsigned key = key_for_typed(char16_t(input.code))) {
            // Pressed now and released before any later input.
            m_routed_input.push_front({ InputKind::KeyUp, key, {}, input.time_ms });
            InputEvent press { InputKind::KeyDown, key, {}, input.time_ms };
            return message_from_input_unstamped(press);
        }
        WindowHandle target = m_focus ? m_focus : m_active;
        if (!window(target))
            return std::nullopt;
        return Message { target, WM_CHAR, input.code, 1, time, {} };
    }
    }
    return std::nullopt;
}

short WindowManager::key_state(unsigned virtual_key) const
{
    return virtual_key < 256 && m_key_down[virtual_key] ? short(0x8000) : 0;
}

bool WindowManager::register_hot_key(WindowHandle hwnd, int id, unsigned modifiers, unsigned virtual_key)
{
    if (!window(hwnd)) {
        Kernel::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    std::erase_if(m_hot_keys, [&](HotKey const& h) { return h.hwnd == hwnd && h.id == id; });
    m_hot_keys.push_back({ hwnd, id, modifiers, virtual_key & 0xFF, ++m_hot_key_order });
    return true;
}

bool WindowManager::unregister_hot_key(WindowHandle hwnd, int id)
{
    auto removed = std::erase_if(m_hot_keys, [&](HotKey const& h) { return h.hwnd == hwnd && h.id == id; });
    if (!removed) {
        Kernel::set_last_error(ERROR_HOTKEY_NOT_REGISTERED);
        return false;
    }
    return true;
}

uintptr_t WindowManager::set_timer(WindowHandle hwnd, uintptr_t id, unsigned interval_ms, void* callback)
{
    if (hwnd && !window(hwnd)) {
        Kernel::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!hwnd) {
        // Timers without a window get an id of their own.
        static uintptr_t next_thread_timer = 0x7F00;
        id = ++next_thread_timer;
    }
    interval_ms = std::max(interval_ms, 10u);
    std::erase_if(m_timers, [&](Timer const& t) { return t.hwnd == hwnd && t.id == id; });
    int64_t from = m_handled_ms.value_or(clock_ms());
    m_timers.push_back({ hwnd, id, interval_ms, from + interval_ms, callback });
    return hwnd ? (id ? id : 1) : id;
}

bool WindowManager::kill_timer(WindowHandle hwnd, uintptr_t id)
{
    return std::erase_if(m_timers, [&](Timer const& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

std::optional<Message> WindowManager::due_timer(WindowHandle filter, unsigned min, unsigned max, bool remove)
{
    int64_t now = clock_ms();
    for (auto& timer : m_timers) {
        // A clock set back does not leave a timer waiting for the old time.
        if (timer.due_ms > now + timer.interval_ms)
            timer.due_ms = now + timer.interval_ms;
        if (timer.due_ms > now)
            continue;
        // A timer a busy thread comes to late is handled as at its due time,
        // so one set again from its handler keeps its schedule; one left far
        // behind (the clock was moved on) starts afresh from now.
        int64_t at = now - timer.due_ms <= catch_up_limit_ms ? timer.due_ms : now;
        Message message { timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<intptr_t>(timer.callback),
            uint32_t(at), {}, at };
        if (!matches(message, filter, min, max))
            continue;
        // However long the wait was, a timer fires once and then starts a new
        // period, as the API reference describes.
        if (remove)
            timer.due_ms = now + timer.interval_ms;
        return message;
    }
    return std::nullopt;
}

bool WindowManager::timer_due_by(int64_t time_ms, WindowHandle filter, unsigned min, unsigned max) const
{
    for (auto const& timer : m_timers) {
        if (timer.due_ms > time_ms)
            continue;
        if (matches({ timer.hwnd, WM_TIMER, timer.id, 0, 0, {} }, filter, min, max))
            return true;
    }
    return false;
}

std::optional<std::chrono::milliseconds> WindowManager::time_to_next_timer() const
{
    if (m_timers.empty())
        return std::nullopt;
    int64_t now = clock_ms();
    int64_t next = m_timers.front().due_ms;
    for (auto const& timer : m_timers)
        next = std::min(next, timer.due_ms);
    return std::chrono::milliseconds(std::max<int64_t>(0, next - now));
}

}
