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

// The 240 x 320 screen's dialog base units. Scaled from the small screen's
// by dpi they would be 9.06 x 23.09 px; across that is kept (the templates'
// 106 units fill the 240 pixels), but an 8-unit-high label would be 23
// pixels, one short of the 24-pixel cell of the 11-point label font at 131
// dpi, clipping its descenders. 24 pixels per 8 units down holds it, and the
// tallest template (90 units) still fits the 266-pixel work area. Measured
// with the layout check over every screen, profile and built-in locale.
static User::ScreenProfile qvga_profile()
{
    User::ScreenProfile profile = make_profile(240, 320, 131);
    profile.dialog_base_x = 906;
    profile.dialog_base_y = 2400;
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
        return qvga_profile();
    return std::nullopt;
}

std::string known_profile_names()
{
    return "176x220 (default), 240x320";
}

}
