// Colours: the API's COLORREF (0x00BBGGRR) and the surface's pixel word
// (CAIRO_FORMAT_RGB24, 0xXXRRGGBB, the top byte unused).
#pragma once

#include <cstdint>

namespace Gdi {

using ColorRef = uint32_t;

constexpr ColorRef invalid_color = 0xFFFFFFFF;

constexpr uint32_t pixel_from_color(ColorRef c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

constexpr ColorRef color_from_pixel(uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

constexpr uint32_t rgb_mask = 0x00FFFFFF;

inline double red_of(ColorRef c)
{
    return (c & 0xFF) / 255.0;
}
inline double green_of(ColorRef c)
{
    return ((c >> 8) & 0xFF) / 255.0;
}
inline double blue_of(ColorRef c)
{
    return ((c >> 16) & 0xFF) / 255.0;
}

// GDI treats the top byte of a COLORREF as flags (palette indexes); a plain
// RGB display ignores them.
constexpr ColorRef rgb_only(ColorRef c)
{
    return c & 0x00FFFFFF;
}

}
