// The screen profiles of the Smartphone models the device emulates.
#include "ScreenProfiles.h"

namespace Device {

static User::ScreenProfile make_profile(int width, int height, int dpi)
{
    User::ScreenProfile profile;
    profile.width = width;
    profile.height = height;
    profile.dpi = dpi;
    // Both bars are 20 pixels at 96 dpi, so a full-screen dialog's client
    // area is 176 x 180 on the small screen.
    profile.title_bar_height = (20 * dpi + 48) / 96;
    profile.soft_key_bar_height = (20 * dpi + 48) / 96;
    return profile;
}

User::ScreenProfile default_screen_profile()
{
    return make_profile(176, 220, 96);
}

std::optional<User::ScreenProfile> screen_profile(std::string_view name)
{
    if (name == "176x220" || name == "default" || name == "qcif")
        return make_profile(176, 220, 96);
    if (name == "240x320" || name == "qvga")
        return make_profile(240, 320, 131);
    return std::nullopt;
}

std::string known_profile_names()
{
    return "176x220 (default), 240x320";
}

}
