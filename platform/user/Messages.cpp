// Sending and posting messages, and the order in which GetMessageW hands
// them out: posted messages, WM_QUIT, input, WM_PAINT, WM_TIMER; when there
// is nothing, the host takes its step before the wait (it publishes a frame)
// and the thread waits for input.
#include "WindowManager.h"

#include <kernel/Environment.h>
#include <kernel/LastError.h>

#include <windows.h>

#include <utility>

namespace User {

namespace {

    // Runs the message traffic of WindowManager. A send calls the window procedure at once, while
    // a post, and input turned into a message, goes to the m_posted queue that get_message
    // searches. Quit, paint and timer messages are never queued there; they are made up from
    // pending state when nothing queued matches. A fetched message goes to dispatch, which calls a
    // timer callback or hands it to send. NullHost, which has no input, is used while no host has
    // been set, so host() can return a reference in either case.
    class NullHost final : public Host {
    public:
        ScreenProfile const& screen() const override { return m_profile; }
        std::optional<InputEvent> poll_input() override { return std::nullopt; }
        std::optional<InputEvent> wait_for_input(std::optional<std::chrono::milliseconds>) override
        {
            return std::nullopt;
        }

    private:
        ScreenProfile m_profile;
    };

    // Not owned here: the caller of set_host keeps the object alive while it is in use. Null
    // selects the NullHost.
    Host* g_host = nullptr;

}

void set_host(Host* host)
{
    g_host = host;
}

Host& host()
{
    static NullHost null_host;
    return g_host ? *g_host : null_host;
}

// The clock counts 10000 units to a millisecond. The cast keeps the low 32 bits, so the value
// wraps after 4294967296 ms, about 49.7 days; compare two of these times by their difference.
uint32_t WindowManager::now_ms() const
{
    return uint32_t(Kernel::clock().utc_now() / 10000);
}

// The same time in 64 bits, for uses that must not see the wrap of now_ms.
int64_t WindowManager::clock_ms() const
{
    return Kernel::clock().utc_now() / 10000;
}

intptr_t WindowManager::send(Window* window, unsigned message, uintptr_t wparam, intptr_t lparam)
{
    bool posted = std::exchange(m_dispatching, false);
    if (!window || !window->proc)
        return 0;
    WindowProc proc = window->proc;
    WindowHandle handle = window->handle;
    // The record must not be touched after the call: the procedure may have
    // destroyed the window.
    bool outer_posted = std::exchange(m_handling_posted, posted);
    ++m_dispatch_depth;
    intptr_t result = proc(handle, message, wparam, lparam);
    --m_dispatch_depth;
    m_handling_posted = outer_posted;
    return result;
}

intptr_t WindowManager::send(WindowHandle handle, unsigned message, uintptr_t wparam, intptr_t lparam)
{
    // An unknown handle gives 0, which a procedure may also return, so only the last error tells
    // the two apart.
    auto* target = window(handle);
    if (!target) {
        Kernel::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return send(target, message, wparam, lparam);
}

bool WindowManager::post(WindowHandle handle, unsigned message, uintptr_t wparam, intptr_t lparam)
{
    // A null handle is accepted and queued without a window; only a non-null handle that finds no
    // window is refused. The time stamped below is that of posting, not of retrieval.
    if (handle && !window(handle)) {
        Kernel::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    m_posted.push_back({ handle, message, wparam, lparam, now_ms(), {} });
    return true;
}

void WindowManager::post_quit(int exit_code)
{
    // Quit is kept beside the queue, so posted messages that match are handed out before it. A
    // second call replaces the exit code of the first.
    m_quit = exit_code;
}

bool WindowManager::matches(Message const& message, WindowHandle filter, unsigned min, unsigned max) const
{
    // A filter accepts the window itself and its descendants. A message whose window is gone, or
    // that has none, fails as soon as a filter is set.
    if (filter) {
        auto* target = window(message.hwnd);
        auto* wanted = window(filter);
        if (!target || !wanted || (target != wanted && !is_descendant(wanted, target)))
            return false;
    }
    // Zero for both ends means no range at all; otherwise both ends are included.
    if (min == 0 && max == 0)
        return true;
    return message.message >= min && message.message <= max;
}

void WindowManager::handling(Message const& message)
{
    m_last_message = message;
    m_handled_ms = message.event_ms;
}

// A posted message or WM_QUIT that the filter lets through.
bool WindowManager::take_queued(
    Message& out, WindowHandle filter, unsigned min, unsigned max, MessageRemove remove)
{
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (matches(*it, filter, min, max)) {
            out = *it;
            if (remove == MessageRemove::Remove) {
                m_posted.erase(it);
                handling(out);
            }
            m_last_message = out;
            return true;
        }
    }
    if (m_quit && (min == 0 || (WM_QUIT >= min && WM_QUIT <= max))) {
        out = { nullptr, WM_QUIT, uintptr_t(*m_quit), 0, now_ms(), {} };
        if (remove == MessageRemove::Remove) {
            m_quit.reset();
            handling(out);
        }
        m_last_message = out;
        return true;
    }
    return false;
}

// Whether the host's step before the wait left something for this call to
// hand out (it showed a window, posted a message or a quit).
bool WindowManager::work_waiting(WindowHandle filter, unsigned min, unsigned max)
{
    for (auto const& message : m_posted) {
        if (matches(message, filter, min, max))
            return true;
    }
    if (m_quit && (min == 0 || (WM_QUIT >= min && WM_QUIT <= max)))
        return true;
    return (min == 0 || (WM_PAINT >= min && WM_PAINT <= max)) && window_to_paint(filter);
}

// The next window to paint, from the bottom of the z-order up, so windows on
// top paint last.
Window* WindowManager::window_to_paint(WindowHandle filter)
{
    Window* to_paint = nullptr;
    for (auto it = m_top_levels.rbegin(); it != m_top_levels.rend() && !to_paint; ++it)
        to_paint = find_window_to_paint(*it, filter);
    return to_paint;
}

// A stamped key waits while a timer is due by its time: the timer fires
// first, as it did on the phone while the key was still held.
bool WindowManager::waits_for_timer(
    InputEvent const& input, WindowHandle filter, unsigned min, unsigned max) const
{
    bool key
        = input.kind == InputKind::KeyDown || input.kind == InputKind::KeyUp || input.kind == InputKind::Char;
    return key && input.time_ms && timer_due_by(*input.time_ms, filter, min, max);
}

bool WindowManager::get_message(
    Message& out, WindowHandle filter, unsigned min, unsigned max, MessageWait wait, MessageRemove remove)
{
    free_destroyed();
    for (;;) {
        if (take_queued(out, filter, min, max, remove))
            return true;
        // Input joins the posted messages in arrival order, so a filter
        // that does not want it leaves it for a later call.
        bool took_input = false;
        while (auto input = next_input()) {
            if (waits_for_timer(*input, filter, min, max)) {
                m_routed_input.push_front(std::move(*input));
                break;
            }
            if (auto message = message_from_input(*input)) {
                m_posted.push_back(*message);
                took_input = true;
                break;
            }
        }
        if (took_input)
            continue;

        if (min == 0 || (WM_PAINT >= min && WM_PAINT <= max)) {
            if (Window* to_paint = window_to_paint(filter)) {
                out = { to_paint->handle, WM_PAINT, 0, 0, now_ms(), {} };
                if (remove == MessageRemove::Remove)
                    handling(out);
                m_last_message = out;
                return true;
            }
        }
        if (auto timer = due_timer(filter, min, max, remove == MessageRemove::Remove)) {
            out = *timer;
            if (remove == MessageRemove::Remove)
                handling(out);
            m_last_message = out;
            return true;
        }
        // Between messages nothing is being handled: a timer set now counts
        // from the clock.
        m_handled_ms.reset();
        if (wait == MessageWait::NoWait)
            return false;

        host().before_wait();
        if (work_waiting(filter, min, max))
            continue;
        if (auto input = host().wait_for_input(time_to_next_timer())) {
            // Behind a key that waits for a timer, or waiting itself, it is
            // taken above in its turn.
            if (!m_routed_input.empty() || waits_for_timer(*input, filter, min, max))
                m_routed_input.push_back(std::move(*input));
            else if (auto message = message_from_input(*input))
                m_posted.push_back(*message);
        }
    }
}

intptr_t WindowManager::dispatch(Message const& message)
{
    if (message.message == WM_TIMER && message.lparam) {
        auto callback = reinterpret_cast<TIMERPROC>(message.lparam);
        ++m_dispatch_depth;
        callback(message.hwnd, WM_TIMER, message.wparam, now_ms());
        --m_dispatch_depth;
        return 0;
    }
    auto* target = window(message.hwnd);
    if (!target)
        return 0;
    if (message.message == WM_PAINT) {
        WindowHandle handle = target->handle;
        target->paint_seen = false;
        m_dispatching = true;
        intptr_t result = send(target, WM_PAINT, 0, 0);
        // A procedure that neither paints nor validates would be asked again
        // for ever and the device would never be idle; its update is dropped.
        if (auto* again = window(handle); again && !again->paint_seen) {
            again->update = {};
            again->erase_pending = false;
            again->frame_pending = false;
        }
        return result;
    }
    m_dispatching = true;
    return send(target, message.message, message.wparam, message.lparam);
}

}
