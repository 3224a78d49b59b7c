// Decoding of device-independent bitmaps (BITMAPINFOHEADER, colour table,
// pixels) into 32-bit top-down pixels, for LoadBitmapW and icons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace User {

struct DecodedImage {
    int width { 0 };
    int height { 0 };
    // Top-down rows of B, G, R, 0 bytes.
    std::vector<uint8_t> pixels;
};

// Decodes a DIB of 1, 4, 8, 16, 24 or 32 bits per pixel (BI_RGB or
// BI_BITFIELDS). `height_override` lets icons, whose headers count the mask
// rows too, pass the image's real height. nullopt for damaged data.
std::optional<DecodedImage> decode_dib(
    std::span<uint8_t const> dib, std::optional<int> height_override = std::nullopt);

}
