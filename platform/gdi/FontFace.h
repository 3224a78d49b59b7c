// A font realised through Pango for the thread that draws with it: its GDI
// metrics, text measurement and drawing. Measuring and drawing use the same
// Pango layout of the same text, so GetTextExtentPoint32W, DrawTextW's line
// breaking and DT_CALCRECT agree with what reaches the screen.
#pragma once

#include "Objects.h"

#include <list>
#include <span>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace Gdi {

struct FontMetrics {
    int ascent { 0 };
    int descent { 0 };
    int height { 0 }; // the cell: ascent + descent
    int internal_leading { 0 }; // the cell minus the em height
    int average_char_width { 0 };
    int max_char_width { 0 };
    int weight { 400 };
    bool italic { false };
    bool underline { false };
    bool strike_out { false };
};

// A run of UTF-16 units [start, end) drawn underlined (a DrawTextW prefix).
struct UnderlineRange {
    int start { 0 };
    int end { 0 };
};

class FontFace {
public:
    FontFace(PangoFontDescription*, FontMetrics, std::u16string family);
    ~FontFace();
    FontFace(FontFace const&) = delete;
    FontFace& operator=(FontFace const&) = delete;

    FontMetrics const& metrics() const { return m_metrics; }
    std::u16string const& family() const { return m_family; }

    // The advance width of the text in pixels.
    int measure(std::u16string_view) const;
    // For each UTF-16 unit, the width of the text up to and including it,
    // in reading order (never shrinking).
    std::vector<int> extents(std::u16string_view) const;
    // How many glyphs of the text no face has: drawn as missing-glyph boxes.
    int missing_glyphs(std::u16string_view) const;
    // For each UTF-16 unit, whether a line may break before it (the
    // Unicode line-breaking rules, which allow breaks between ideographs).
    std::vector<bool> line_breaks(std::u16string_view) const;
    // Draws one line with its cell's top-left corner at (x, top), in the
    // cairo context's current source colour.
    void draw(
        cairo_t*, int x, int top, std::u16string_view, std::span<UnderlineRange const> underlines = {}) const;

private:
    // Shaping is most of the cost of text; a list repaint measures and
    // draws the same few strings again and again, so recent layouts are
    // kept (most recent first).
    struct CachedLayout {
        std::u16string text;
        std::vector<UnderlineRange> underlines;
        PangoLayout* layout { nullptr };
        std::vector<int> offsets; // UTF-8 offset of each UTF-16 unit
    };
    CachedLayout const& layout_for(std::u16string_view, std::span<UnderlineRange const>) const;

    PangoFontDescription* m_description;
    FontMetrics m_metrics;
    std::u16string m_family;
    mutable std::list<CachedLayout> m_layouts;
};

// The face for a font on the calling thread; realised once and cached.
FontFace const& realize_font(Font const&);
FontFace const& realize_font(FontRequest const&);

}
