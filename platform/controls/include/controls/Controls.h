// The controls module's entry points for the rest of the platform: class
// registration (InitCommonControls does it for programs; the shell calls it
// before it builds its pages) and the window procedures of each class.
#pragma once

#include <windows.h>

#include <string>

namespace Controls {

// Registers every control class that is not registered yet. Safe to call
// more than once and on every new device.
void register_classes();

// The private messages between controls (inside the WM_USER range of the
// edit class, which has no messages of its own there).
constexpr UINT message_set_expander = WM_USER + 0x300; // wParam: the up-down, 0 to detach

WNDPROC static_window_procedure();
WNDPROC button_window_procedure();
WNDPROC edit_window_procedure();
WNDPROC list_view_window_procedure();
WNDPROC date_time_window_procedure();
WNDPROC up_down_window_procedure();
WNDPROC month_page_window_procedure();
WNDPROC value_page_window_procedure();

// What the edit field's input-mode indicator shows ("abc", "123"), empty
// when it shows none (not focused, multi-line, read-only, not an edit).
std::u16string edit_input_mode_indicator(HWND);

constexpr char16_t const* month_page_class = u"VantrelMonthPage";
constexpr char16_t const* value_page_class = u"VantrelValuePage";

}
