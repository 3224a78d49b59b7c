// Breaks DrawTextW's text into lines and places them.
#include "TextLayout.h"

#include <algorithm>

namespace Gdi {

namespace {

    // Text after prefix processing, with the units an '&' marked.
    struct MarkedText {
        // Both members must keep the same length: marked[i] belongs to text[i], and slice cuts
        // them with the same indices.
        std::u16string text;
        std::vector<bool> marked;
    };

    // "&Save && exit" becomes "Save & exit" with only the S marked. With keep_prefixes set, each
    // '&' stays as text and nothing is marked.
    MarkedText strip_prefixes(std::u16string_view text, bool keep_prefixes)
    {
        MarkedText out;
        out.text.reserve(text.size());
        bool mark_next = false;
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (!keep_prefixes && c == u'&') {
                // "&&" shows one ampersand; a single one underlines what follows.
                if (i + 1 < text.size() && text[i + 1] == u'&') {
                    ++i;
                } else {
                    // The mark waits for the next unit that is kept; an '&' at the very end is
                    // dropped and marks nothing.
                    mark_next = true;
                    continue;
                }
            }
            out.text += c;
            out.marked.push_back(mark_next);
            mark_next = false;
        }
        return out;
    }

    // Takes the half-open range [start, end), which must lie within the text.
    MarkedText slice(MarkedText const& m, size_t start, size_t end)
    {
        return { m.text.substr(start, end - start),
            std::vector<bool>(m.marked.begin() + start, m.marked.begin() + end) };
    }

    std::vector<MarkedText> split_paragraphs(MarkedText const& m, bool single_line)
    {
        std::vector<MarkedText> out;
        if (single_line) {
            // Line feeds do not break a single line; they are not shown either.
            MarkedText one;
            for (size_t i = 0; i < m.text.size(); ++i) {
                if (m.text[i] == u'\r' || m.text[i] == u'\n')
                    continue;
                one.text += m.text[i];
                one.marked.push_back(m.marked[i]);
            }
            out.push_back(std::move(one));
            return out;
        }
        size_t start = 0;
        // The loop runs one step past the end to push the last paragraph. Empty text therefore
        // gives one empty paragraph, and "a\n" gives "a" and an empty one.
        for (size_t i = 0; i <= m.text.size(); ++i) {
            if (i == m.text.size()) {
                out.push_back(slice(m, start, i));
                break;
            }
            char16_t c = m.text[i];
            if (c == u'\r' || c == u'\n') {
                out.push_back(slice(m, start, i));
                // A carriage return followed by a line feed is one break; without the skip it
                // would add an empty line.
                if (c == u'\r' && i + 1 < m.text.size() && m.text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
        return out;
    }

    bool is_break_space(char16_t c)
    {
        return c == u' ' || c == u'\t';
    }

    // Chinese, Japanese and Korean text has no blanks between words: a line
    // may break between its characters (where the line-breaking rules allow).
    bool is_ideographic(char16_t c)
    {
        // The last range holds leading surrogates, those of U+20000 to U+3FFFF, so the first unit
        // of a pair speaks for the whole character.
        return (c >= 0x2E80 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0) || (c >= 0xF900 && c < 0xFB00)
            || (c >= 0xFF00 && c < 0xFFF0) || (c >= 0xD840 && c < 0xD8C0);
    }

    // Where a word ends apart from blanks: before an ideograph, or after
    // one, where a line may break.
    std::vector<bool> ideographic_breaks(FontFace const& face, std::u16string const& t)
    {
        bool any = false;
        for (char16_t c : t)
            any |= is_ideographic(c);
        // Text without ideographs wraps at blanks alone, so the face is not asked for its line
        // breaks.
        if (!any)
            return std::vector<bool>(t.size(), false);
        std::vector<bool> breaks = face.line_breaks(t);
        for (size_t i = 0; i < t.size(); ++i) {
            bool around = is_ideographic(t[i]) || (i > 0 && is_ideographic(t[i - 1]));
            // breaks[i] means a line may break before unit i. Breaks away from ideographs are
            // dropped so that other words stay whole, and there is none before the first unit.
            breaks[i] = breaks[i] && i > 0 && around;
        }
        return breaks;
    }

    // Greedy word wrap at blanks (and between ideographs): a line takes as
    // many words as fit; a word wider than the whole line stands alone on
    // its line and is clipped.
    void wrap_paragraph(
        FontFace const& face, MarkedText const& para, int available, std::vector<MarkedText>& lines)
    {
        std::u16string const& t = para.text;
        // A paragraph that fits is kept as it is, including any blanks at its end.
        if (t.empty() || face.measure(t) <= available) {
            lines.push_back(para);
            return;
        }
        std::vector<int> ext = face.extents(t);
        std::vector<bool> breaks = ideographic_breaks(face, t);
        // The extents are running widths, so the width of [a, b) is the difference of two of them
        // and needs no new measuring.
        auto width_between
            = [&](size_t a, size_t b) { return b == a ? 0 : ext[b - 1] - (a ? ext[a - 1] : 0); };

        size_t start = 0;
        // With units 10 wide and 50 available, "aa bb cc" takes "aa" (20) and "aa bb" (50), then
        // stops as 80 is too wide. The next line starts at "cc".
        while (start < t.size()) {
            size_t end = start; // after the last word that fits
            size_t pos = start;
            while (true) {
                size_t word_end = pos;
                // A break at pos itself is ignored. Otherwise a word that starts at a break would
                // be empty and the loop would not advance.
                while (word_end < t.size() && !is_break_space(t[word_end])
                    && !(word_end > pos && breaks[word_end]))
                    ++word_end;
                bool fits = width_between(start, word_end) <= available;
                // Stops before a word that does not fit, but only if the line already holds
                // something. A first word that is too wide is taken anyway, so each line makes
                // progress.
                if (!fits && end > start)
                    break;
                end = word_end;
                if (!fits)
                    break;
                pos = word_end;
                while (pos < t.size() && is_break_space(t[pos]))
                    ++pos;
                if (pos == t.size())
                    break;
            }
            lines.push_back(slice(para, start, end));
            // Blanks at the break belong to neither line, so the next one starts with a word.
            start = end;
            while (start < t.size() && is_break_space(t[start]))
                ++start;
        }
    }

    // Cuts the line so that it and "..." fit.
    void add_end_ellipsis(FontFace const& face, MarkedText& line, int available)
    {
        static constexpr std::u16string_view dots = u"...";
        int dots_width = face.measure(dots);
        std::vector<int> ext = face.extents(line.text);
        // With extents 10, 20, 30, 40, dots 12 wide and 35 available, two units are kept, as 20 +
        // 12 fits and 30 + 12 does not. If none fit, the dots stand alone.
        size_t keep = 0;
        while (keep < line.text.size() && ext[keep] + dots_width <= available)
            ++keep;
        // Keep a surrogate pair whole.
        if (keep > 0 && keep < line.text.size() && line.text[keep] >= 0xDC00 && line.text[keep] < 0xE000)
            --keep;
        line = slice(line, 0, keep);
        line.text += dots;
        // The dots get unmarked entries so that marked stays as long as the text.
        line.marked.insert(line.marked.end(), dots.size(), false);
    }

    // Each marked unit gets its own range of length one, as an index into the line's text and not
    // a pixel position.
    std::vector<UnderlineRange> underline_ranges(std::vector<bool> const& marked)
    {
        std::vector<UnderlineRange> out;
        for (size_t i = 0; i < marked.size(); ++i)
            if (marked[i])
                out.push_back({ static_cast<int>(i), static_cast<int>(i + 1) });
        return out;
    }

}

// Prefixes are removed before splitting and measuring, so an '&' takes no width. Lines are then
// wrapped, cut and aligned, in that order, because alignment needs each line's final width.
TextBlock lay_out_text(FontFace const& face, std::u16string_view text, IntRect rect, unsigned format)
{
    using namespace TextFormat;
    bool single = format & single_line;
    int available = width_of(rect);

    MarkedText marked = strip_prefixes(text, format & no_prefix);
    std::vector<MarkedText> lines;
    for (auto const& para : split_paragraphs(marked, single)) {
        // Single-line text is not wrapped, even when word_break is set.
        if (!single && (format & word_break))
            wrap_paragraph(face, para, available, lines);
        else
            lines.push_back(para);
    }
    if (lines.empty())
        lines.push_back({});

    TextBlock block;
    auto const& m = face.metrics();
    // Our faces have no external leading, so DT_EXTERNALLEADING adds nothing.
    block.line_height = m.height;
    block.height = block.line_height * static_cast<int>(lines.size());

    int top = rect.top;
    // Vertical alignment applies to single-line text only. A line taller than the rectangle gets a
    // top above it.
    if (single && (format & vcenter))
        top = rect.top + (height_of(rect) - block.line_height) / 2;
    else if (single && (format & bottom))
        top = rect.bottom - block.line_height;

    int widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        MarkedText& l = lines[i];
        int w = face.measure(l.text);
        // An empty line has nothing to cut, however narrow the rectangle.
        bool cut = (format & end_ellipsis) && w > available && !l.text.empty();
        if (cut) {
            add_end_ellipsis(face, l, available);
            // The cut changed the width, and both the alignment and the widest line depend on it.
            w = face.measure(l.text);
        }
        TextLine out;
        out.ellipsis = cut;
        out.width = w;
        out.y = top + static_cast<int>(i) * block.line_height;
        if (format & right)
            out.x = rect.right - w;
        else if (format & center)
            out.x = rect.left + (available - w) / 2;
        else
            out.x = rect.left;
        out.underlines = underline_ranges(l.marked);
        // The text is moved out last, after measuring and cutting are done with it.
        out.text = std::move(l.text);
        widest = std::max(widest, w);
        block.lines.push_back(std::move(out));
    }

    // For aligned single-line text the result runs from the top of the rectangle to the foot of
    // the text. In a rectangle from 10 to 50 with a line height of 16, vcenter puts the top at 22
    // and the result is 28.
    block.result = (single && (format & (vcenter | bottom))) ? top + block.height - rect.top : block.height;
    // The bounds start at the rectangle's corner whatever the alignment, and are what DT_CALCRECT
    // hands back.
    block.bounds = { rect.left, rect.top, rect.left + widest, rect.top + block.height };
    return block;
}

std::u16string text_as_read(std::u16string_view text, unsigned format)
{
    // Only prefixes are handled here; line breaks stay in the text as they were given.
    return strip_prefixes(text, format & TextFormat::no_prefix).text;
}

}
