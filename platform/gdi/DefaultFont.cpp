// The device's fonts: the family every font without a known face name draws
// with (Debian's fonts-liberation: a narrow sans face that keeps a date and
// an amount side by side in one list row), and the faces text falls back to,
// character by character, for the scripts that face lacks: Hebrew, Arabic
// and more from fonts-dejavu-core, Chinese, Japanese and Korean from
// fonts-noto-cjk, emoji and symbols from fonts-symbola.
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
