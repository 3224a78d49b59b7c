// The phone models the device can be: screen size and dpi, and the heights
// of the title bar and the soft-key bar, which scale with the dpi.
#pragma once

#include <user/UserHost.h>

#include <optional>
#include <string>
#include <string_view>

namespace Device {

// "176x220" (the default, 96 dpi) or "240x320" (131 dpi); nullopt for
// another name.
std::optional<User::ScreenProfile> screen_profile(std::string_view name);
User::ScreenProfile default_screen_profile();
std::string known_profile_names();

}
