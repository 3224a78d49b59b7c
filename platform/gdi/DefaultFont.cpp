// The device's fonts: the family every font without a known face name draws
// with, and the faces text falls back to, character by character, for the
// scripts that face lacks: Hebrew, Arabic and more from fonts-dejavu-core,
// Chinese, Japanese and Korean from fonts-noto-cjk, emoji and symbols from
// fonts-symbola.
//
// The default face is Liberation Sans Narrow (fonts-liberation), a
// condensed face like the phone's own: the program's fonts name no face and
// its templates' "System" is no face of the device's, so every text of the
// program is drawn in it. Chosen by the layout check over every screen, both
// screen profiles and every built-in locale: with it no static text of any
// template is cut and a row's date and amount sit side by side. Liberation
// Sans, as wide as Arial, needs three lines for the month filter's
// two-line prompt on both profiles and cuts the detail view's "Reminder"
// and "DueDate" labels on the 240 x 320 screen.
// Fonts are loaded from these files only, so the host's fonts and its
// fontconfig settings never change what the device shows.
#include "DefaultFont.h"

namespace Gdi {

char const* default_font_family()
{
    return "Liberation Sans Narrow";
}

std::span<char const* const> default_font_files()
{
    static constexpr char const* files[] = {
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
    };
    return files;
}

std::span<FallbackFace const> fallback_font_faces()
{
    // A collection holds one face per region for the same characters; the
    // Japanese one (index 0) serves the device's built-in Japanese locale
    // and is read alone, which takes a tenth of reading all ten.
    static constexpr FallbackFace faces[] = {
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1 },
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", -1 },
        { "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0 },
        { "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0 },
        { "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf", -1 },
    };
    return faces;
}

}
