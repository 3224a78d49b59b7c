// DIB decoding: rows are bottom-up for a positive height, padded to 32 bits;
// sub-byte pixels start at the high bits; 16-bit pixels are 5-5-5 unless
// bit fields say otherwise.
#include "DibImage.h"

#include <bit>
#include <cstring>

namespace User {

namespace {

    // Copies the bytes out instead of casting the pointer, since fields in the buffer need not be
    // aligned. There is no bounds check here, so the caller must know that offset + 4 fits in the
    // span.
    uint32_t dword_at(std::span<uint8_t const> bytes, size_t offset)
    {
        uint32_t value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    uint16_t word_at(std::span<uint8_t const> bytes, size_t offset)
    {
        uint16_t value;
        std::memcpy(&value, bytes.data() + offset, 2);
        return value;
    }

    // Brings one masked colour field to the range 0 to 255. With mask 0x7C00 the shift is 10 and
    // the field has 5 bits, so max is 31 and a field value of 16 becomes 16 * 255 / 31 = 131. An
    // empty mask yields 0.
    uint8_t scale_field(uint32_t pixel, uint32_t mask)
    {
        if (!mask)
            return 0;
        int shift = std::countr_zero(mask);
        int bits = std::popcount(mask);
        uint32_t value = (pixel & mask) >> shift;
        uint32_t max = (bits >= 32) ? 0xFFFFFFFF : ((1u << bits) - 1);
        return uint8_t(max ? value * 255 / max : 0);
    }

}

std::optional<DecodedImage> decode_dib(std::span<uint8_t const> dib, std::optional<int> height_override)
{
    if (dib.size() < 40)
        return std::nullopt;
    uint32_t header_size = dword_at(dib, 0);
    if (header_size < 40 || header_size > dib.size())
        return std::nullopt;
    int32_t width = int32_t(dword_at(dib, 4));
    int32_t height = int32_t(dword_at(dib, 8));
    uint16_t bits = word_at(dib, 14);
    uint32_t compression = dword_at(dib, 16);
    uint32_t colors_used = dword_at(dib, 32);
    bool top_down = height < 0;
    // Widened to 64 bits before negating, because the lowest 32-bit height has no positive
    // counterpart. An override replaces only the row count; the sign in the header still decides
    // the row order.
    int64_t rows = height_override ? *height_override : (top_down ? -int64_t(height) : height);
    if (width <= 0 || rows <= 0 || width > 16384 || rows > 16384)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    if (compression != 0 && compression != 3)
        return std::nullopt;

    size_t offset = header_size;
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
    if (bits == 16) {
        red_mask = 0x7C00, green_mask = 0x03E0, blue_mask = 0x001F;
    } else if (bits == 32) {
        red_mask = 0xFF0000, green_mask = 0xFF00, blue_mask = 0xFF;
    }
    if (compression == 3) {
        if (bits != 16 && bits != 32)
            return std::nullopt;
        // The masks sit in the header (V4/V5) or right after a 40-byte one.
        size_t at = header_size >= 52 ? 40 : header_size;
        if (dib.size() < at + 12)
            return std::nullopt;
        red_mask = dword_at(dib, at);
        green_mask = dword_at(dib, at + 4);
        blue_mask = dword_at(dib, at + 8);
        if (header_size == 40)
            offset += 12;
    }
    std::vector<uint8_t> palette;
    if (bits <= 8) {
        // A count of zero means the full table for the depth, so 4 bits give 16 entries, or 64
        // bytes.
        size_t count = colors_used ? colors_used : (size_t(1) << bits);
        if (count > 256 || dib.size() - offset < count * 4)
            return std::nullopt;
        palette.assign(dib.begin() + offset, dib.begin() + offset + count * 4);
        offset += count * 4;
    }
    // Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 4 units or
    // 16 bytes.
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    // Dividing the remaining bytes by the stride avoids multiplying two sizes taken from the
    // input. Past this check each row read below lies inside the buffer.
    if (dib.size() < offset || (dib.size() - offset) / stride < size_t(rows))
        return std::nullopt;

    DecodedImage image;
    image.width = width;
    image.height = int(rows);
    // The zero fill matters: the 8-bit-and-below and 24-bit paths write three bytes per pixel and
    // leave the fourth as it is.
    image.pixels.assign(size_t(width) * rows * 4, 0);
    for (int64_t y = 0; y < rows; ++y) {
        // With 3 bottom-up rows, output row 0 reads stored row 2.
        uint8_t const* row = dib.data() + offset + size_t(top_down ? y : rows - 1 - y) * stride;
        uint8_t* out = image.pixels.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            if (bits <= 8) {
                unsigned index;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
                else
                    index = (row[x / 8] >> (7 - (x & 7))) & 1;
                if (size_t(index) * 4 + 4 > palette.size())
                    continue; // an index past the table stays black
                std::memcpy(out, palette.data() + index * 4, 3);
            } else if (bits == 24) {
                std::memcpy(out, row + x * 3, 3);
            } else {
                uint32_t pixel = bits == 16 ? word_at({ row, stride }, size_t(x) * 2)
                                            : dword_at({ row, stride }, size_t(x) * 4);
                out[0] = scale_field(pixel, blue_mask);
                out[1] = scale_field(pixel, green_mask);
                out[2] = scale_field(pixel, red_mask);
            }
        }
    }
    return image;
}

}
