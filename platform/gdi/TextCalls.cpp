// Exported text calls: DrawTextW, ExtTextOutW, GetTextExtentPoint32W,
// GetTextExtentExPointW, GetTextMetricsW, GetTextFaceW and the text and
// background colour, mode and alignment of a context.
#include "CallSupport.h"
#include "FontFace.h"
#include "Painter.h"
#include "TextLayout.h"
#include "TextObserver.h"

#include <cairo.h>
#include <string_view>

using namespace Gdi;

namespace {

std::u16string_view text_view(LPCWSTR text, int count)
{
    // A negative count means the text is null-terminated; otherwise it may hold nulls and needs no
    // terminator.
    if (count < 0)
        return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(count));
}

void clip_to(cairo_t* cr, IntRect r)
{
    // An inverted rectangle is clamped to zero size and so clips everything away. The clip narrows
    // the current one and stays until cairo_restore, so callers save the state first.
    cairo_rectangle(cr, r.left, r.top, std::max(0, width_of(r)), std::max(0, height_of(r)));
    cairo_clip(cr);
}

// Tells the thread's text watcher what was laid out, in the coordinates of
// the context's target.
void report(DeviceContext const& dc, FontFace const& face, IntRect rect, TextBlock const& block)
{
    DrawnText drawn;
    IntPoint o = dc.origin();
    drawn.rect = translated(rect, o.x, o.y);
    drawn.clip = dc.clip();
    if (block.lines.empty())
        return;
    // The box starts with no size at the first line's corner and grows. Its top needs no update
    // because lines are placed downwards.
    IntRect bounds { block.lines[0].x, block.lines[0].y, block.lines[0].x, block.lines[0].y };
    for (auto const& line : block.lines) {
        // The separator is added only once there is text, so leading empty lines leave no newline
        // in the report.
        if (!drawn.text.empty())
            drawn.text += u'\n';
        drawn.text += line.text;
        drawn.ellipsis |= line.ellipsis;
        drawn.missing_glyphs += face.missing_glyphs(line.text);
        bounds.left = std::min(bounds.left, line.x);
        bounds.right = std::max(bounds.right, line.x + line.width);
        bounds.bottom = std::max(bounds.bottom, line.y + block.line_height);
    }
    if (drawn.text.empty())
        return;
    drawn.bounds = translated(bounds, o.x, o.y);
    report_drawn_text(drawn);
}

}

extern "C" {

// Layout comes first and is shared by measuring and drawing, so a DT_CALCRECT call gives the size
// that a later draw with the same input uses. Failure returns 0.
int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    auto* dc = dc_from(hdc);
    // Null text is accepted only with a count of zero, which lays out as one empty line.
    if (!dc || !rect || (!text && count != 0))
        return 0;
    // With DT_TABSTOP the second byte is the tab size, not flags.
    if (format & DT_TABSTOP)
        format &= ~0xFF00u;
    std::u16string_view view = text ? text_view(text, count) : std::u16string_view {};
    FontFace const& face = realize_font(*dc->font());
    IntRect r = rect_from(*rect);
    TextBlock block = lay_out_text(face, view, r, format);

    // Measuring ends here, before anything is painted, reported or recorded. It returns the plain
    // text height, while drawing returns block.result, which can include the offset of vertical
    // alignment.
    if (format & DT_CALCRECT) {
        *rect = rect_to_api(block.bounds);
        return block.height;
    }

    cairo_t* cr = dc->cairo();
    cairo_save(cr);
    if (!(format & DT_NOCLIP))
        clip_to(cr, r);
    // All line backgrounds are painted before any glyph, so the box of one line cannot cover
    // glyphs that reach out of its neighbour.
    if (dc->background_mode() == BackgroundMode::Opaque) {
        set_source_color(cr, dc->background_color());
        for (auto const& line : block.lines)
            cairo_rectangle(cr, line.x, line.y, line.width, block.line_height);
        cairo_fill(cr);
    }
    set_source_color(cr, dc->text_color());
    for (auto const& line : block.lines)
        face.draw(cr, line.x, line.y, line.text, line.underlines);
    cairo_restore(cr);
    if (has_text_observer())
        report(*dc, face, (format & DT_NOCLIP) ? block.bounds : r, block);
    if (dc->recording() && !block.lines.empty()) {
        // Spans from the top of the first line to the foot of the last. It starts with no width
        // and is widened below, since centred or right-aligned lines start at different x
        // positions.
        IntRect drawn { block.lines.front().x, block.lines.front().y, block.lines.front().x,
            block.lines.back().y + block.line_height };
        for (auto const& line : block.lines) {
            drawn.left = std::min(drawn.left, line.x);
            drawn.right = std::max(drawn.right, line.x + line.width);
        }
        if (!(format & DT_NOCLIP))
            drawn = intersected(drawn, r);
        // The recorded text is made again from the input, so it has its prefixes removed but is
        // not shortened by an ellipsis.
        dc->record(DrawnPiece::Kind::Text, text_as_read(view, format), drawn);
    }
    return block.result;
}

// The width found first drives all that follows: alignment, background box, reported and recorded
// rectangles and the move of the current position. Each of them must use the same value.
BOOL WINAPI ExtTextOutW(
    HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    auto* dc = dc_from(hdc);
    if (!dc || (!text && count))
        return FALSE;
    std::u16string_view view = count ? std::u16string_view(text, count) : std::u16string_view {};
    FontFace const& face = realize_font(*dc->font());
    auto const& m = face.metrics();

    // Where each character goes: its own advance from dx, or the font's.
    int width = 0;
    std::vector<int> lefts;
    if (dx) {
        lefts.reserve(view.size());
        // Each left edge is the sum of the advances before it: dx { 5, 7, 6 } gives lefts 0, 5, 12
        // and a width of 18. dx must hold one entry per UTF-16 unit.
        for (size_t i = 0; i < view.size(); ++i) {
            lefts.push_back(width);
            width += dx[i];
        }
    } else {
        width = face.measure(view);
    }

    unsigned align = dc->text_align();
    bool update_cp = align & TA_UPDATECP;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
    // position.
    if (update_cp) {
        x = dc->current_position().x;
        y = dc->current_position().y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it must be compared as a whole and tested first, or
    // centred text would be placed as right-aligned. TA_BASELINE and TA_BOTTOM below overlap in
    // the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - m.ascent;
    else if (align & TA_BOTTOM)
        top = y - m.height;

    // This fill depends on neither the background mode nor the text, so a call with no characters
    // still paints the rectangle. It must come before the glyphs.
    if ((options & ETO_OPAQUE) && rect)
        fill_solid(*dc, rect_from(*rect), dc->background_color());

    cairo_t* cr = dc->cairo();
    cairo_save(cr);
    if ((options & ETO_CLIPPED) && rect)
        clip_to(cr, rect_from(*rect));
    // Opaque mode paints the box of the text itself, which can differ from the caller's rectangle.
    if (dc->background_mode() == BackgroundMode::Opaque && !view.empty()) {
        set_source_color(cr, dc->background_color());
        cairo_rectangle(cr, left, top, width, m.height);
        cairo_fill(cr);
    }
    set_source_color(cr, dc->text_color());
    if (dx) {
        for (size_t i = 0; i < view.size(); ++i) {
            // A surrogate pair is one character and is drawn in one call at its first unit's
            // position. The advance of its second unit still counts for the characters after it.
            size_t n = (i + 1 < view.size() && view[i] >= 0xD800 && view[i] < 0xDC00) ? 2 : 1;
            face.draw(cr, left + lefts[i], top, view.substr(i, n));
            i += n - 1;
        }
    } else {
        face.draw(cr, left, top, view);
    }
    cairo_restore(cr);
    if (has_text_observer()) {
        // The single line is wrapped in a block so that report can serve this call and DrawTextW
        // alike.
        TextBlock block;
        block.line_height = m.height;
        block.lines.push_back({ std::u16string(view), {}, left, top, width, false });
        IntRect given = ((options & ETO_CLIPPED) && rect)
            ? rect_from(*rect)
            : IntRect { left, top, left + width, top + m.height };
        report(*dc, face, given, block);
    }
    IntRect drawn { left, top, left + width, top + m.height };
    if ((options & ETO_CLIPPED) && rect)
        drawn = intersected(drawn, rect_from(*rect));
    dc->record(DrawnPiece::Kind::Text, view, drawn);

    if (update_cp) {
        // The position moves to the far end of the text, so the next call continues there: right
        // for left-aligned text, left for right-aligned. Only x changes.
        IntPoint cp = dc->current_position();
        if ((align & TA_CENTER) == TA_CENTER)
            ; // a centred string leaves the position where it was
        else if (align & TA_RIGHT)
            cp.x -= width;
        else
            cp.x += width;
        dc->set_current_position(cp);
    }
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    auto* dc = dc_from(hdc);
    if (!dc || !size || count < 0 || (!text && count))
        return FALSE;
    FontFace const& face = realize_font(*dc->font());
    // Empty text has no width but still reports the font's height below.
    size->cx = count ? face.measure(std::u16string_view(text, count)) : 0;
    size->cy = face.metrics().height;
    return TRUE;
}

// The extents are running widths from the start of the text. The size describes the whole text,
// not just the part that fits.
BOOL WINAPI GetTextExtentExPointW(
    HDC hdc, LPCWSTR text, int count, int max_extent, LPINT fit, LPINT extents, LPSIZE size)
{
    auto* dc = dc_from(hdc);
    if (!dc || !size || count < 0 || (!text && count))
        return FALSE;
    FontFace const& face = realize_font(*dc->font());
    std::vector<int> ext = face.extents(std::u16string_view(text, count));
    // Counts the leading units whose running width stays within the limit: extents 6, 12, 18 with
    // a limit of 13 give 2.
    if (fit) {
        int n = 0;
        while (n < count && ext[n] <= max_extent)
            ++n;
        *fit = n;
    }
    // All count entries are written, even those past the limit, so the caller's array must be that
    // long.
    if (extents)
        for (int i = 0; i < count; ++i)
            extents[i] = ext[i];
    size->cx = count ? face.measure(std::u16string_view(text, count)) : 0;
    size->cy = face.metrics().height;
    return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm)
{
    auto* dc = dc_from(hdc);
    if (!dc || !tm)
        return FALSE;
    // The values describe the realized font. The structure is zeroed next, so members not set
    // below read as zero.
    auto const& m = realize_font(*dc->font()).metrics();
    *tm = {};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internal_leading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = m.average_char_width;
    tm->tmMaxCharWidth = m.max_char_width;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = screen_dpi();
    tm->tmDigitizedAspectY = screen_dpi();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = m.italic;
    tm->tmUnderlined = m.underline;
    tm->tmStruckOut = m.strike_out;
    // Bit 0 set means variable pitch; 2 vector, 4 TrueType; a sans face.
    tm->tmPitchAndFamily = 0x01 | 0x02 | 0x04 | FF_SWISS;
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

// The two results count differently: without a buffer the length includes the terminator, with one
// it leaves it out. A five-unit name gives 6 without a buffer, and with a count of 4 it stores
// three units and a terminator and returns 3.
int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face_name)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return 0;
    std::u16string const& family = realize_font(*dc->font()).family();
    if (!face_name)
        return static_cast<int>(family.size()) + 1;
    if (count <= 0)
        return 0;
    // One unit is held back for the terminator; the check above keeps count - 1 from going
    // negative.
    size_t n = std::min(family.size(), static_cast<size_t>(count - 1));
    family.copy(face_name, n);
    face_name[n] = 0;
    return static_cast<int>(n);
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->text_color();
    // The colour passes through rgb_only before it is stored, so a later SetTextColor or
    // GetTextColor may return a value that differs from the one passed in.
    dc->set_text_color(rgb_only(color));
    return previous;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    auto* dc = dc_from(hdc);
    return dc ? dc->text_color() : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->background_color();
    dc->set_background_color(rgb_only(color));
    return previous;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    auto* dc = dc_from(hdc);
    return dc ? dc->background_color() : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    auto* dc = dc_from(hdc);
    // Zero reports failure. Other modes are turned away because the value is cast straight to
    // BackgroundMode, whose values must therefore match TRANSPARENT and OPAQUE.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = static_cast<int>(dc->background_mode());
    dc->set_background_mode(static_cast<BackgroundMode>(mode));
    return previous;
}

int WINAPI GetBkMode(HDC hdc)
{
    auto* dc = dc_from(hdc);
    return dc ? static_cast<int>(dc->background_mode()) : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return GDI_ERROR;
    UINT previous = dc->text_align();
    // The flags are stored unchecked and take effect when ExtTextOutW reads them.
    dc->set_text_align(align);
    return previous;
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    auto* dc = dc_from(hdc);
    return dc ? dc->text_align() : GDI_ERROR;
}
}
