// What the dialog manager keeps beside each dialog window: its record
// (DialogState), whether a window is a dialog, its dialog units, and the
// scrolling of dialogs taller than the screen. The dialog manager, the
// dialog keyboard, the focus and the window-data calls all use it.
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

// The dialog record of a window, made on first use: a dialog built from a
// template has one from its creation, a window that DefDlgProcW handles
// from the first message it gets (WM_NCCREATE, while it is created).
DialogState& dialog_state(Window*);
// Whether the window has a dialog record, so the DWL_ slots, EndDialog and
// MapDialogRect apply to it.
bool is_dialog(Window*);

// The dialog's child that is or contains `window`.
Window* direct_child(Window* dialog, Window* window);

void update_dialog_scroll_range(Window* dialog);
void scroll_dialog_to(Window* dialog, int position);
// Scrolls the nearest scrolling dialog around `focused` so it is in view.
void scroll_into_view(Window* focused);

}
