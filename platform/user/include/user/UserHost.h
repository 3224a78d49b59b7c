// The window manager's view of the device around it: the screen it draws on
// and the input it reads. The device implements it; nothing else in the
// window manager knows where keys come from or where frames go.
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
};

class Host {
public:
    virtual ~Host() = default;
    virtual ScreenProfile const& screen() const = 0;
    // The next input if one is waiting; never blocks.
    virtual std::optional<InputEvent> poll_input() = 0;
    // Called on the GUI thread when every message is handled and every window
    // painted: the host publishes a frame and then blocks until input arrives
    // or `timeout` (when given) passes, which returns nullopt.
    virtual std::optional<InputEvent> wait_for_input(std::optional<std::chrono::milliseconds> timeout) = 0;
};

// The host the window manager uses; nullptr goes back to a built-in one with
// the default profile and no input (waiting returns at once).
void set_host(Host*);
Host& host();

}
