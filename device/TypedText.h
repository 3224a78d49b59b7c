// Where a character typed on the PC keyboard goes. A window that takes
// characters (an edit field, a date-time picker) gets it as WM_CHAR,
// whatever its input mode; elsewhere (a list, a pop-up menu, a message box)
// a digit is the phone's digit key, so numbered entries are chosen from the
// PC too, and Space is the Space key, which toggles a focused check box.
#pragma once

namespace Device {

enum class TypedRoute {
    Character,
    DigitKey,
    SpaceKey,
};

// GUI thread: asks the focused window (the active one when nothing has the
// focus) with WM_GETDLGCODE whether it takes the character.
TypedRoute route_typed_character(char16_t);

}
