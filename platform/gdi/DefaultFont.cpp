// The device's one font: the family every font without a known face name
// draws with, and the files it comes from (Debian's fonts-liberation: a narrow sans face
// that keeps a date and an amount side by side in one list row).
// Fonts are loaded from these files only, so the host's fonts and its
// fontconfig settings never change what the device shows.
#include "DefaultFont.h"

namespace Gdi {

char const* default_font_family()
{
    return "Liberation Sans";
}

std::span<char const* const> default_font_files()
{
    static constexpr char const* files[] = {
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    };
    return files;
}

}
