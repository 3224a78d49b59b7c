// The window manager: classes, windows and their tree, z-order, focus and
// activation, the message queue, painting into per-top-level surfaces and
// composing the screen, timers and hot keys. One instance serves the GUI
// thread of the device; every method is for that thread unless it says so.
//
// Sections (implemented in separate files):
//   Windows.cpp    classes, creation, destruction, geometry, z-order
//   Messages.cpp   sending, posting, the queue, GetMessage's order
//   Focus.cpp      focus and activation
//   Painting.cpp   invalidation, WM_PAINT, device contexts, composing
//   Input.cpp      keys from the host, hot keys, timers
//   TypedInput.cpp typed characters routed by what the focused window takes
#pragma once

#include "UserHost.h"
#include "Window.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace User {

struct Message {
    WindowHandle hwnd { nullptr };
    unsigned message { 0 };
    uintptr_t wparam { 0 };
    intptr_t lparam { 0 };
    uint32_t time { 0 };
    Point point {};
    // The device-clock time of what it was made from (a stamped key, a
    // timer's due time), which timers set while it is handled count from.
    std::optional<int64_t> event_ms {};
};

struct CreateParams {
    uint32_t ex_style { 0 };
    std::u16string_view class_name; // empty with an atom
    uint16_t class_atom { 0 };
    char16_t const* window_name { nullptr };
    uint32_t style { 0 };
    Rect rect;
    bool default_position { false };
    WindowHandle parent { nullptr };
    intptr_t menu_or_id { 0 };
    void* instance { nullptr };
    void* param { nullptr };
    // Set on the window before WM_NCCREATE, so a dialog's procedure is known
    // to DefDlgProcW from the first message on.
    std::unique_ptr<DialogState> dialog;
};

struct Timer {
    WindowHandle hwnd { nullptr };
    uintptr_t id { 0 };
    unsigned interval_ms { 0 };
    int64_t due_ms { 0 };
    void* callback { nullptr };
};

struct HotKey {
    WindowHandle hwnd { nullptr };
    int id { 0 };
    unsigned modifiers { 0 };
    unsigned virtual_key { 0 };
    uint64_t order { 0 };
};

enum class MessageWait {
    Wait,
    NoWait,
};

enum class MessageRemove {
    Remove,
    Keep,
};

class WindowManager {
public:
    static WindowManager& the();

    // Destroys every window and forgets the program's classes, timers, hot
    // keys and queued messages (a device that starts a new program, a test
    // that starts afresh).
    void reset();

    // ---- Classes --------------------------------------------------------
    uint16_t register_class(WindowClass);
    bool unregister_class(std::u16string_view name, uint16_t atom);
    WindowClass* find_class(std::u16string_view name, uint16_t atom);

    // ---- Windows --------------------------------------------------------
    Window* window(WindowHandle) const;
    Window* create_window(CreateParams&);
    bool destroy_window(Window*);
    std::vector<Window*> const& top_levels() const { return m_top_levels; }
    Window* top_level_of(Window*) const;
    bool is_descendant(Window* ancestor, Window* window) const;
    // Visible and all ancestors visible.
    bool is_really_visible(Window*) const;
    // Enabled and all ancestors enabled.
    bool is_really_enabled(Window*) const;

    // The client area inside the window rectangle (window coordinates).
    Rect client_area_in_window(Window*) const;
    // The client area as 0,0,width,height.
    Rect client_rect(Window*) const;
    // The client area's top-left in screen coordinates.
    Point client_origin_on_screen(Window*) const;
    Rect window_rect_on_screen(Window*) const;
    void set_window_pos(Window*, WindowHandle insert_after, Rect rect, unsigned flags);
    bool show_window(Window*, int command);
    bool enable_window(Window*, bool enable);
    void move_children(Window*, int dx, int dy);
    void set_parent(Window*, Window* new_parent);

    // ---- Messages -------------------------------------------------------
    intptr_t send(Window*, unsigned message, uintptr_t wparam, intptr_t lparam);
    intptr_t send(WindowHandle, unsigned message, uintptr_t wparam, intptr_t lparam);
    // The GUI thread's own queue; other threads give the device input instead.
    bool post(WindowHandle, unsigned message, uintptr_t wparam, intptr_t lparam);
    void post_quit(int exit_code);
    // GetMessageW / PeekMessageW: false when nothing matched (only with
    // NoWait). WM_QUIT is returned like any message.
    bool get_message(Message&, WindowHandle filter, unsigned min, unsigned max, MessageWait, MessageRemove);
    intptr_t dispatch(Message const&);
    // Whether the message the innermost window procedure is handling came
    // through the queue (DispatchMessageW) rather than SendMessageW, as a
    // message recorder tells them apart.
    bool handling_posted() const { return m_handling_posted; }
    Message const& last_message() const { return m_last_message; }
    uint32_t now_ms() const;
    // The device clock in milliseconds, for timers.
    int64_t clock_ms() const;

    // ---- Focus and activation --------------------------------------------
    WindowHandle focus() const { return m_focus; }
    WindowHandle active() const { return m_active; }
    WindowHandle set_focus(Window*);
    WindowHandle set_active(Window*);

    // ---- Painting ---------------------------------------------------------
    void invalidate(Window*, Rect const* rect, bool erase);
    void invalidate_all();
    void validate(Window*, Rect const* rect);
    void* begin_paint(Window*, Rect& paint_rect, bool& erased);
    void end_paint(Window*, void* dc);
    // Device contexts on a window's client area (or whole window); nullptr
    // for the whole screen.
    void* get_dc(Window*, bool whole_window);
    bool release_dc(void* dc);
    // Draws the desktop and every visible top-level window onto `screen`.
    void compose(cairo_surface_t* screen);
    // Changes whenever the composed screen may have changed: a device
    // context was made, or a window moved, showed, hid or changed places.
    uint64_t picture_generation() const { return m_picture_generation; }
    void picture_changed() { ++m_picture_generation; }

    // ---- Timers and hot keys ----------------------------------------------
    uintptr_t set_timer(WindowHandle, uintptr_t id, unsigned interval_ms, void* callback);
    bool kill_timer(WindowHandle, uintptr_t id);
    bool register_hot_key(WindowHandle, int id, unsigned modifiers, unsigned virtual_key);
    bool unregister_hot_key(WindowHandle, int id);
    short key_state(unsigned virtual_key) const;

    // The number of windows alive, for tests.
    size_t window_count() const { return m_windows.size(); }

private:
    WindowManager();

    void destroy_recursively(Window*);
    void send_destroy(Window*);
    void finish_destroy(Window*);
    void unlink(Window*);
    void free_destroyed();
    void activate_after_loss(Window* lost);
    void ensure_surface(Window*);
    static void release_surface(cairo_surface_t*);
    void paint_frame(Window*);
    void propagate_invalidation(Window*, Rect const& client_rect, bool erase);
    Window* find_window_to_paint(Window* root, WindowHandle filter);
    Window* window_to_paint(WindowHandle filter);
    void* make_dc(Window*, bool whole_window, std::optional<Rect> clip);
    std::optional<Message> message_from_input(InputEvent&);
    std::optional<Message> message_from_input_unstamped(InputEvent&);
    // The key a typed character becomes, or 0 when it stays a character.
    unsigned key_for_typed(char16_t);
    // The release of a typed character's key first, then the host's input.
    std::optional<InputEvent> next_input();
    bool work_waiting(WindowHandle filter, unsigned min, unsigned max);
    bool take_queued(Message&, WindowHandle filter, unsigned min, unsigned max, MessageRemove);
    std::optional<Message> due_timer(WindowHandle filter, unsigned min, unsigned max, bool remove);
    // Whether a timer the filter lets through is due at or before `time_ms`.
    bool timer_due_by(int64_t time_ms, WindowHandle filter, unsigned min, unsigned max) const;
    bool waits_for_timer(InputEvent const&, WindowHandle filter, unsigned min, unsigned max) const;
    // The message a caller takes becomes the one being handled.
    void handling(Message const&);
    std::optional<std::chrono::milliseconds> time_to_next_timer() const;
    HotKey const* hot_key_for(unsigned virtual_key) const;
    bool matches(Message const&, WindowHandle filter, unsigned min, unsigned max) const;

    std::unordered_map<WindowHandle, std::unique_ptr<Window>> m_windows;
    std::vector<std::unique_ptr<Window>> m_destroyed;
    std::vector<Window*> m_top_levels; // z-order, topmost first
    std::vector<std::unique_ptr<WindowClass>> m_classes;
    uint16_t m_next_atom { 0xC000 };
    uintptr_t m_next_handle { 0 };

    std::deque<Message> m_posted;
    bool m_dispatching { false }; // the next procedure call is a dispatch's
    bool m_handling_posted { false };
    std::optional<int> m_quit;
    Message m_last_message;

    WindowHandle m_focus { nullptr };
    WindowHandle m_active { nullptr };

    std::vector<Timer> m_timers;
    std::vector<HotKey> m_hot_keys;
    uint64_t m_hot_key_order { 0 };
    uint8_t m_key_down[256] {};
    // Where each pressed key went (hot key or window), so its release goes
    // the same way.
    std::map<unsigned, std::optional<HotKey>> m_key_route;
    // Input the input stage made itself (a typed character's key release),
    // taken before the host's. Kept across reset(), as the host's queue is.
    std::deque<InputEvent> m_routed_input;
    // The time of the stamped input or timer being handled; timers set
    // meanwhile count from it instead of from the clock.
    std::optional<int64_t> m_handled_ms;

    std::vector<void*> m_open_dcs;
    int m_dispatch_depth { 0 };
    uint64_t m_picture_generation { 1 };
    cairo_surface_t* m_desktop { nullptr };
};

}
