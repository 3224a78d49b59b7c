// A watcher of the text a thread draws: what DrawTextW and ExtTextOutW laid
// out, where, and whether it was whole, so a test can check that every text
// of every screen fits the rectangle it was given.
#pragma once

#include "Geometry.h"

#include <functional>
#include <string>

namespace Gdi {

struct DrawnText {
    std::u16string text; // as laid out: prefixes gone, an ellipsis added
    IntRect rect; // the rectangle it was given (screen coordinates)
    IntRect clip; // what the context could draw on (screen coordinates)
    IntRect bounds; // the laid-out lines (screen coordinates)
    bool ellipsis { false }; // cut and ended with "..."
    int missing_glyphs { 0 }; // glyphs drawn as missing-glyph boxes
};

using TextObserver = std::function<void(DrawnText const&)>;

// Installs the calling thread's watcher (an empty one removes it); text
// drawn on other threads is not seen.
void set_text_observer(TextObserver);
bool has_text_observer();
void report_drawn_text(DrawnText const&);

}
