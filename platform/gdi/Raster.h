// Pixel-exact drawing straight on a target's pixels: solid fills, one-pixel
// lines as GDI draws them (the end point left out), and bit-block transfers
// with ternary raster operations, stretching and a transparent colour. All
// coordinates are surface coordinates; everything is clipped to the
// target's clip.
#pragma once

#include "DeviceContext.h"

#include <span>

namespace Gdi {

// Returns the rectangle actually written.
IntRect fill_rect(PixelTarget const&, IntRect rect, uint32_t pixel);

// A one-pixel pen's line. The pattern is on/off run lengths (empty for a
// solid line); `phase` carries the position in the pattern from one segment
// to the next. Gaps are painted with `gap_pixel` when it is given.
struct CosmeticPen {
    uint32_t pixel { 0 };
    std::span<int const> pattern;
    std::optional<uint32_t> gap_pixel;
};
// Draws from `from` up to, not including, `to`. Returns the bounds touched.
IntRect draw_line(PixelTarget const&, IntPoint from, IntPoint to, CosmeticPen const&, int& phase);
std::span<int const> pattern_for(PenStyle);

void set_pixel(PixelTarget const&, int x, int y, uint32_t pixel);

// A read-only view of a source's pixels; `data` is the pixel at the
// top-left corner of `bounds`.
struct SourcePixels {
    unsigned char const* data { nullptr };
    int stride { 0 };
    IntRect bounds;
    uint32_t pixel(int x, int y) const
    {
        return reinterpret_cast<uint32_t const*>(
            data + static_cast<ptrdiff_t>(y - bounds.top) * stride)[x - bounds.left];
    }
};

// How destination pixels map onto source pixels along one axis: the
// destination span [dest, dest + dest_size) takes source pixels from
// [source, source + source_size), mirrored when `mirror` is set. Sizes are
// positive.
struct AxisMapping {
    int dest { 0 };
    int dest_size { 0 };
    int source { 0 };
    int source_size { 0 };
    bool mirror { false };
};

struct BlitOptions {
    uint32_t rop { 0xCC }; // the ternary operation's index (bits 16-23 of the ROP code)
    uint32_t pattern { 0 };
    std::optional<uint32_t> transparent; // source pixels of this colour are skipped
};

constexpr bool rop_uses_source(uint32_t rop)
{
    return (((rop >> 2) ^ rop) & 0x33) != 0;
}
constexpr bool rop_uses_pattern(uint32_t rop)
{
    return (((rop >> 4) ^ rop) & 0x0F) != 0;
}
uint32_t apply_rop(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t dest);

// `source` may be nullptr for an operation that reads no source. Returns
// the rectangle written.
IntRect blit(
    PixelTarget const& dest, AxisMapping x, AxisMapping y, SourcePixels const* source, BlitOptions const&);

}
