// The controls in the window tree: each control's role, and what its own
// state adds (a check box's check, a picker's value and field, a list's
// rows); a field's label is the static text beside or above it.
#pragma once

#include <user/Text16.h>
#include <user/WindowTree.h>

#include <windows.h>

namespace Controls {

// Adds the controls' part to every window tree built from now on. Safe to
// call more than once.
void install_control_tree();

void describe_list_view(HWND, User::AccessibleNode&);
void describe_date_time_picker(HWND, User::AccessibleNode&);

}
