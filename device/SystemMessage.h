// A message from the device itself (not the program), shown full screen on
// top of everything until the user presses Action or Back.
#pragma once

#include <string>
#include <string_view>

namespace Device {

// GUI thread. `detail` (UTF-8) is shown in smaller text below.
void show_system_message(std::u16string_view text, std::string_view detail);
// The system message that tells the user of an undone change.
void show_undone_change(std::string const& reason);

}
