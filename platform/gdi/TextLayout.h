// DrawTextW's layout: prefix characters, line feeds, word breaking, end
// ellipsis and alignment inside the rectangle, computed apart from drawing
// so DT_CALCRECT and the drawn text come from the same lines.
#pragma once

#include "FontFace.h"

#include <string>
#include <vector>

namespace Gdi {

// The DT_ flags the layout reads (values as the API defines them).
namespace TextFormat {
    constexpr unsigned center = 0x1;
    constexpr unsigned right = 0x2;
    constexpr unsigned vcenter = 0x4;
    constexpr unsigned bottom = 0x8;
    constexpr unsigned word_break = 0x10;
    constexpr unsigned single_line = 0x20;
    constexpr unsigned no_clip = 0x100;
    constexpr unsigned external_leading = 0x200;
    constexpr unsigned calc_rect = 0x400;
    constexpr unsigned no_prefix = 0x800;
    constexpr unsigned end_ellipsis = 0x8000;
}

struct TextLine {
    std::u16string text;
    std::vector<UnderlineRange> underlines;
    int x { 0 };
    int y { 0 };
    int width { 0 };
    bool ellipsis { false }; // cut to fit, ending in "..."
};

struct TextBlock {
    std::vector<TextLine> lines;
    int line_height { 0 };
    // Top of the first line to the bottom of the last.
    int height { 0 };
    // What DrawTextW returns: the height, or with DT_VCENTER / DT_BOTTOM the
    // distance from the rectangle's top to the text's bottom.
    int result { 0 };
    // The rectangle DT_CALCRECT reports.
    IntRect bounds;
};

TextBlock lay_out_text(FontFace const&, std::u16string_view text, IntRect rect, unsigned format);

// The whole text as it reads, after prefix processing and before any
// ellipsis: what a recording of the drawing reports.
std::u16string text_as_read(std::u16string_view text, unsigned format);

}
