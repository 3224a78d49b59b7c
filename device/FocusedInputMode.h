// The input mode of the text field that has the focus, as its indicator
// shows it, for the page's keypad labels.
#pragma once

#include <string>

namespace Device {

// GUI thread. "abc" or "123" for an edit field that takes typing, empty when
// the focus is elsewhere (a list, a menu, a read-only field).
std::string focused_input_mode();

}
