// The dialog manager's internal interface: dialog state, dialog units, the
// scrolling of dialogs taller than the screen, and the default window
// procedure DefDlgProcW falls back to.
#pragma once

#include "Window.h"

#include <cstdint>

namespace User {

struct BaseUnits {
    int x { 664 }; // pixels per 4 horizontal units, in hundredths
    int y { 1692 }; // pixels per 8 vertical units, in hundredths
};

BaseUnits base_units_for(int point_size);
int dialog_x_to_pixels(int units, BaseUnits const&);
int dialog_y_to_pixels(int units, BaseUnits const&);

// The dialog record of a window, made on first use for windows of a class
// whose procedure is DefDlgProcW.
DialogState& dialog_state(Window*);
bool is_dialog(Window*);

void update_dialog_scroll_range(Window* dialog);
void scroll_dialog_to(Window* dialog, int position);
// Scrolls the nearest scrolling dialog around `focused` so it is in view.
void scroll_into_view(Window* focused);

intptr_t default_window_proc(Window*, unsigned message, uintptr_t wparam, intptr_t lparam);

}
