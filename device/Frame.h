// A finished picture of the screen, as published after painting, and its
// PNG form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Device {

struct Frame {
    uint64_t sequence { 0 }; // 0: nothing published yet
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels; // rows top-down, 0x00RRGGBB

    uint32_t pixel(int x, int y) const
    {
        return (x >= 0 && y >= 0 && x < width && y < height) ? pixels[size_t(y) * width + x] : 0;
    }
};

// Copies an RGB24 image surface.
Frame frame_from_surface(cairo_surface_t*);
// The frame as the bytes of a PNG file (empty before the first frame).
std::string encode_png(Frame const&);
// Writes the frame as PNG; false with a reason on failure.
bool write_png(Frame const&, std::filesystem::path const&, std::string* reason = nullptr);

}
