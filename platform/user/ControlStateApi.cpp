// The control state each window may hold: see ControlState.h.
#include "ControlState.h"
#include "WindowManager.h"

namespace User {

bool set_control_state(HWND__* handle, std::unique_ptr<ControlState> state)
{
    Window* window = WindowManager::the().window(handle);
    if (!window)
        return false;
    // Replaced first, destroyed after: a state's destructor may ask for the
    // window's state again.
    std::swap(window->control_state, state);
    return true;
}

ControlState* control_state(HWND__* handle)
{
    Window* window = WindowManager::the().window(handle);
    return window ? window->control_state.get() : nullptr;
}

}
