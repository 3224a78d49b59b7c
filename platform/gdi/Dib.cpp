// Device-independent bitmaps: decoding a packed DIB (header, colour table,
// pixels) into a bitmap, for the resource loader's LoadBitmapW.
#include "GdiDevice.h"
#include "Objects.h"

#include <bit>
#include <cairo.h>
#include <cstring>

namespace Gdi {

namespace {

    // Fields are copied out with memcpy because an offset need not be aligned. No range is checked
    // here: the caller must know that the bytes exist.
    struct DibReader {
        unsigned char const* data;
        size_t size;

        uint32_t u32(size_t at) const
        {
            uint32_t v;
            std::memcpy(&v, data + at, 4);
            return v;
        }
        int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
        uint16_t u16(size_t at) const
        {
            uint16_t v;
            std::memcpy(&v, data + at, 2);
            return v;
        }
    };

    // One colour channel of a BI_BITFIELDS pixel, scaled to eight bits.
    struct Channel {
        uint32_t mask { 0 };
        int shift { 0 };
        int bits { 0 };

        // The shift and width come from the mask, whose bits are taken to be adjacent: 0x07E0
        // gives shift 5 and 6 bits. An empty mask keeps 0 bits, and extract() then returns 0.
        explicit Channel(uint32_t m)
            : mask(m)
        {
            if (m) {
                shift = std::countr_zero(m);
                bits = std::popcount(m);
            }
        }
        uint32_t extract(uint32_t pixel) const
        {
            if (!bits)
                return 0;
            uint32_t v = (pixel & mask) >> shift;
            // Shifting a 32-bit value by 32 is undefined, so a full mask gets its maximum
            // directly.
            uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
            // Adding half the maximum rounds to nearest: a five-bit 16 gives (16 * 255 + 15) / 31
            // = 132, and 31 gives 255. The product needs 64 bits for wide masks.
            return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
        }
    };

    constexpr uint32_t header_size = 40;
    constexpr int max_side = 16384;

}

// Returns a registered bitmap handle, or nullptr for any header or size that does not fit.
// Everything is validated before the bitmap is created, so the early returns have nothing to
// release.
void* create_bitmap_from_dib(void const* dib, size_t size)
{
    if (!dib || size < header_size)
        return nullptr;
    DibReader r { static_cast<unsigned char const*>(dib), size };
    uint32_t bi_size = r.u32(0);
    int32_t width = r.i32(4);
    int32_t height = r.i32(8);
    uint16_t planes = r.u16(12);
    uint16_t bpp = r.u16(14);
    uint32_t compression = r.u32(16);
    uint32_t colors_used = r.u32(32);

    if (bi_size < header_size || bi_size > size || planes != 1)
        return nullptr;
    // The limits also keep later arithmetic in range: the height can be negated, and stride times
    // rows stays within 2^30.
    if (width <= 0 || width > max_side || height == 0 || height < -max_side || height > max_side)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    constexpr uint32_t bi_rgb = 0, bi_bitfields = 3;
    // Run-length compressed bitmaps are not decoded.
    if (compression != bi_rgb && !(compression == bi_bitfields && (bpp == 16 || bpp == 32)))
        return nullptr;

    // A negative height means that the first stored row is the top one.
    bool top_down = height < 0;
    int rows = top_down ? -height : height;

    uint64_t table_at = bi_size;
    uint32_t masks[3] = { 0, 0, 0 };
    if (compression == bi_bitfields) {
        // The three masks follow a 40-byte header; newer headers hold them.
        size_t at = bi_size == header_size ? bi_size : 40;
        if (at + 12 > size)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = r.u32(at + 4 * i);
        // Masks behind a 40-byte header push the colour table back by 12 bytes. In a longer header
        // they are already counted in bi_size.
        if (bi_size == header_size)
            table_at += 12;
    } else if (bpp == 16) {
        // Uncompressed 16-bit pixels have five bits per channel, with the top bit unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }

    uint64_t entries = 0;
    if (bpp <= 8) {
        uint64_t max_entries = 1u << bpp;
        // A count of zero means a full table, 16 entries at 4 bits per pixel. The limit below
        // keeps the copy within the 256-entry palette.
        entries = colors_used ? colors_used : max_entries;
        if (entries > max_entries)
            return nullptr;
    } else {
        entries = colors_used; // an optional palette for other devices: skipped
        if (entries > 256)
            return nullptr;
    }
    uint64_t pixels_at = table_at + entries * 4;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 = 4
    // words, or 16 bytes.
    uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    // This one test covers the table and every row, so the loops below read without further
    // checks.
    if (pixels_at + stride * rows > size)
        return nullptr;

    // Zeroed because a table may be short: a pixel whose index lies past its end comes out black.
    uint32_t palette[256] = {};
    for (uint64_t i = 0; i < entries && bpp <= 8; ++i) {
        size_t at = table_at + i * 4;
        // Table entries are stored blue, green, red and an unused byte, and become 0x00RRGGBB
        // words.
        palette[i] = (uint32_t(r.data[at + 2]) << 16) | (uint32_t(r.data[at + 1]) << 8) | r.data[at];
    }
    Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    auto bitmap = Bitmap::create(width, rows, bpp);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < rows; ++y) {
        unsigned char const* src = r.data + pixels_at + stride * y;
        // Bottom-up images are turned over here: with 10 rows, stored row 0 goes to row 9.
        uint32_t* dest = bitmap->row(top_down ? y : rows - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x 10 reads byte 1 shifted right by 5.
                pixel = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // The first pixel of a byte is its high nibble.
                pixel = palette[(x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F)];
                break;
            case 8:
                pixel = palette[src[x]];
                break;
            case 16: {
                uint32_t v = src[2 * x] | (uint32_t(src[2 * x + 1]) << 8);
                pixel = (red.extract(v) << 16) | (green.extract(v) << 8) | blue.extract(v);
                break;
            }
            case 24:
                pixel = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                break;
            case 32: {
                uint32_t v;
                std::memcpy(&v, src + 4 * x, 4);
                pixel = (red.extract(v) << 16) | (green.extract(v) << 8) | blue.extract(v);
                break;
            }
            }
            dest[x] = pixel;
        }
    }
    // The rows were written directly, so Cairo must be told before it next uses the surface.
    cairo_surface_mark_dirty(bitmap->surface());
    return register_object(std::move(bitmap), Counted::Yes);
}

}
