// The state a control keeps on its own window, as a control keeps a pointer
// in its window's extra bytes: the control's procedure makes it, the window
// owns it, and it is destroyed with the window (after WM_NCDESTROY) if the
// control has not dropped it before. GUI thread only.
#pragma once

#include <memory>

struct HWND__;

namespace User {

class ControlState {
public:
    virtual ~ControlState() = default;
};

// Gives `state` to the window, destroying what it held; false (and `state`
// destroyed) when `window` is no window.
bool set_control_state(HWND__* window, std::unique_ptr<ControlState> state);
// What the window holds; nullptr for none or no window.
ControlState* control_state(HWND__* window);

}
