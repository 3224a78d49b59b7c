// Pixel routines behind FillRect, the one-pixel pens, SetPixel and the
// bit-block transfers.
#include "Raster.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Gdi {

// The returned rectangle is the clipped one and is empty when nothing was written; fill_solid
// passes it on as the changed area.
IntRect fill_rect(PixelTarget const& target, IntRect rect, uint32_t pixel)
{
    // Clipping once here lets the loops write without testing each pixel. Right and bottom are
    // exclusive, so an empty intersection runs neither loop.
    IntRect r = intersected(rect, target.clip);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = target.row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = pixel;
    }
    return r;
}

void set_pixel(PixelTarget const& target, int x, int y, uint32_t pixel)
{
    if (contains(target.clip, x, y))
        target.row(y)[x] = pixel;
}

std::span<int const> pattern_for(PenStyle style)
{
    // Run lengths of the display driver's styled cosmetic lines.
    static constexpr int dash[] = { 18, 6 };
    static constexpr int dot[] = { 3, 3 };
    static constexpr int dash_dot[] = { 9, 6, 3, 6 };
    static constexpr int dash_dot_dot[] = { 9, 3, 3, 3, 3, 3 };
    switch (style) {
    case PenStyle::Dash:
        return dash;
    case PenStyle::Dot:
        return dot;
    case PenStyle::DashDot:
        return dash_dot;
    case PenStyle::DashDotDot:
        return dash_dot_dot;
    default:
        return {};
    }
}

// Even-numbered runs are drawn and odd ones are gaps. With dash_dot { 9, 6, 3, 6 } the total is
// 24, so phase 40 becomes 16, then 7 after the first run and 1 after the second; 1 lies within the
// third run (index 2), so the pixel is on.
static bool pattern_on(std::span<int const> pattern, int phase)
{
    // A solid line has no runs. It must leave here, since the total would be zero and the modulo
    // below would divide by it.
    if (pattern.empty())
        return true;
    int total = 0;
    for (int run : pattern)
        total += run;
    int p = phase % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (p < pattern[i])
            return i % 2 == 0;
        p -= pattern[i];
    }
    return true;
}

IntRect draw_line(PixelTarget const& target, IntPoint from, IntPoint to, CosmeticPen const& pen, int& phase)
{
    // Bresenham's line, the last point left out as GDI does, so segments of
    // a polyline meet without drawing their shared point twice.
    int dx = std::abs(to.x - from.x);
    int dy = std::abs(to.y - from.y);
    int sx = from.x < to.x ? 1 : -1;
    int sy = from.y < to.y ? 1 : -1;
    int steps = std::max(dx, dy);
    int x = from.x;
    int y = from.y;
    // These bounds include the undrawn end point and have exclusive right and bottom edges, so
    // they can be slightly larger than what is painted.
    IntRect touched { std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
        std::max(from.y, to.y) + 1 };
    if (dx >= dy) {
        // The sign of error decides when the minor axis steps. From (0,0) to (4,2) it starts at 0
        // and goes 4, 0, 4, 0, which paints (0,0), (1,0), (2,1) and (3,1).
        int error = 2 * dy - dx;
        for (int i = 0; i < steps; ++i) {
            if (pattern_on(pen.pattern, phase))
                set_pixel(target, x, y, pen.pixel);
            else if (pen.gap_pixel)
                set_pixel(target, x, y, *pen.gap_pixel);
            // The phase advances for gaps and clipped pixels too, so the clip does not shift the
            // dashes and the next segment carries on where this one stopped.
            ++phase;
            x += sx;
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
        }
    } else {
        // The same walk with the axes swapped, so a steep line gets one pixel per row and has no
        // holes.
        int error = 2 * dx - dy;
        for (int i = 0; i < steps; ++i) {
            if (pattern_on(pen.pattern, phase))
                set_pixel(target, x, y, pen.pixel);
            else if (pen.gap_pixel)
                set_pixel(target, x, y, *pen.gap_pixel);
            ++phase;
            y += sy;
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
        }
    }
    return intersected(touched, target.clip);
}

uint32_t apply_rop(uint32_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    // The listed cases are shortcuts for the general loop below and must give the same result as
    // its bits would.
    switch (rop) {
    case 0x00:
        return 0;
    case 0xFF:
        return rgb_mask;
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0x55:
        return ~d & rgb_mask;
    case 0x33:
        return ~s & rgb_mask;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x5A:
        return p ^ d;
    case 0xC0:
        return p & s;
    case 0xAA:
        return d;
    default:
        break;
    }
    // Bit i of the operation's index is the result for pattern, source and
    // destination bits (i >> 2, (i >> 1) & 1, i & 1).
    uint32_t result = 0;
    // Each set bit adds the pixels whose three inputs match its index. For 0xB8 (bits 3, 4, 5 and
    // 7), inputs p=1, s=0, d=1 select bit 5 and give 1, while p=0, s=1, d=0 select bit 2 and give
    // 0.
    for (int i = 0; i < 8; ++i) {
        if (!(rop & (1u << i)))
            continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        result |= term;
    }
    return result & rgb_mask;
}

// Scales by dropping the fraction: two source pixels over four destination pixels give 0, 0, 1, 1,
// or 1, 1, 0, 0 when mirrored. The product is 64-bit so that large sizes do not overflow.
static int source_index(AxisMapping const& m, int offset)
{
    int s = m.source_size == m.dest_size
        ? offset
        : static_cast<int>((static_cast<int64_t>(offset) * m.source_size) / m.dest_size);
    if (m.mirror)
        s = m.source_size - 1 - s;
    return m.source + s;
}

IntRect blit(PixelTarget const& dest, AxisMapping mx, AxisMapping my, SourcePixels const* source,
    BlitOptions const& options)
{
    IntRect area
        = intersected({ mx.dest, my.dest, mx.dest + mx.dest_size, my.dest + my.dest_size }, dest.clip);
    // Leaving here also keeps a zero dest_size from reaching the division in source_index.
    if (is_empty(area))
        return {};
    bool reads_source = source && rop_uses_source(options.rop);

    // Copying within one surface (scrolling) must read the old pixels.
    std::vector<uint32_t> copy;
    SourcePixels src = reads_source ? *source : SourcePixels {};
    // Without the copy, moving rows down by one would overwrite row 1 before it is read for row 2.
    // The copy is packed, so its stride is the width of the bounds times four bytes.
    if (reads_source && source->data == dest.data) {
        IntRect b = source->bounds;
        copy.resize(static_cast<size_t>(width_of(b)) * height_of(b));
        for (int y = b.top; y < b.bottom; ++y)
            std::memcpy(&copy[static_cast<size_t>(y - b.top) * width_of(b)],
                source->data + static_cast<ptrdiff_t>(y - b.top) * source->stride,
                width_of(b) * sizeof(uint32_t));
        src.data = reinterpret_cast<unsigned char const*>(copy.data());
        src.stride = width_of(b) * 4;
    }

    for (int y = area.top; y < area.bottom; ++y) {
        // The offset is taken from the unclipped start of the destination, so clipping does not
        // change which source pixel lands where.
        int sy = reads_source ? source_index(my, y - my.dest) : 0;
        // Destination pixels that map outside the source bounds keep their old value.
        if (reads_source && (sy < src.bounds.top || sy >= src.bounds.bottom))
            continue;
        uint32_t* row = dest.row(y);
        for (int x = area.left; x < area.right; ++x) {
            uint32_t s = 0;
            if (reads_source) {
                int sx = source_index(mx, x - mx.dest);
                if (sx < src.bounds.left || sx >= src.bounds.right)
                    continue;
                // The top byte is masked off so that it cannot affect the transparent colour test.
                s = src.pixel(sx, sy) & rgb_mask;
                if (options.transparent && s == (*options.transparent & rgb_mask))
                    continue;
            }
            row[x] = apply_rop(options.rop, options.pattern, s, row[x] & rgb_mask);
        }
    }
    // This is the whole clipped destination, including pixels skipped as transparent or outside
    // the source.
    return area;
}

}
