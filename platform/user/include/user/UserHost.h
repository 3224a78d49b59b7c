// The window manager's view of the device around it: the screen it draws on
// and the input it reads. The device implements it; nothing else in the
// window manager knows where keys come from or where frames go.
//
// Every call below is made by the window manager on the GUI thread, the one
// that runs the program. The host's input comes from other threads (a web
// page, a script); how it gets into the host's queue is the host's business.
#pragma once

#include "Geometry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace User {

struct ScreenProfile {
    int width { 176 };
    int height { 220 };
    int dpi { 96 };
    int title_bar_height { 20 };
    int soft_key_bar_height { 20 };
    // The dialog base units of the 8-point dialog font, in hundredths of a
    // pixel per 4 units across and per 8 units down; 0 scales the 96-dpi
    // screen's by the dpi.
    int dialog_base_x { 0 };
    int dialog_base_y { 0 };

    // The screen between the title bar and the soft-key bar.
    Rect work_area() const { return { 0, title_bar_height, width, height - soft_key_bar_height }; }
};

enum class InputKind {
    KeyDown,
    KeyUp,
    // A character typed on the PC keyboard, as it was typed. The window
    // manager routes it when it takes it, so it goes where the keys before it
    // left the focus: a window that takes characters (WM_GETDLGCODE answers
    // DLGC_WANTCHARS) gets WM_CHAR whatever its input mode; elsewhere, and
    // while a pop-up menu's loop reads the keys, a digit is the phone's digit
    // key and Space the Space key (pressed and released).
    Char,
    // Something outside changed (the clock moved): look at timers again.
    Wake,
    // A function to run on the GUI thread (tests and inspection use it).
    Call,
};

struct InputEvent {
    InputKind kind { InputKind::Wake };
    uint32_t code { 0 };
    std::function<void()> call {};
    // For keys and characters: when the user gave it, on the device clock
    // (Kernel::clock(), in milliseconds). A stamped key is handled as at that
    // time, however late the GUI thread gets to it: every timer due by then
    // fires first, and a timer set while handling it counts from it, so a
    // held key does what its length says.
    std::optional<int64_t> time_ms {};
};

class Host {
public:
    virtual ~Host() = default;
    // GUI thread (and any thread once the window manager is started: the
    // profile does not change).
    virtual ScreenProfile const& screen() const = 0;
    // GUI thread, from inside GetMessage and PeekMessage: the next raw input
    // if one is waiting. Never blocks and never calls into the window
    // manager, so it may be called in the middle of any message handling.
    virtual std::optional<InputEvent> poll_input() = 0;
    // GUI thread, once every message is handled and every window painted,
    // right before wait_for_input: the host's own step before it waits (a
    // device commits what the last input changed, composes the screen and
    // publishes it). Unlike the other two calls it may call into the window
    // manager (compose, read the window tree, show a window); when it leaves
    // work behind (a window to paint, a posted message or quit), the window
    // manager does that work and calls it again before it waits.
    virtual void before_wait() { }
    // GUI thread, after before_wait: blocks until input arrives, or until
    // `timeout` (when given) passes, which returns nullopt. Never calls into
    // the window manager.
    virtual std::optional<InputEvent> wait_for_input(std::optional<std::chrono::milliseconds> timeout) = 0;
};

// The host the window manager uses; nullptr goes back to a built-in one with
// the default profile and no input (waiting returns at once).
void set_host(Host*);
Host& host();

}
