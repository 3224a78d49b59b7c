// Build tool: writes the program's icon (program/resources/Vantrel.ico) as a PNG for
// the desktop's icon theme, from the icon's largest image.
//   vantrel_icon_to_png Vantrel.ico vantrel.png
// Reads the icon directory and the image's DIB (BITMAPINFOHEADER, a colour
// table for 1, 4 and 8 bits per pixel, the colour rows bottom-up, then the
// 1-bit transparency mask), as the icon file format lays them out.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t little(std::vector<uint8_t> const& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + size_t(i));
    return value;
}

int fail(std::string const& message)
{
    std::fprintf(stderr, "vantrel_icon_to_png: %s\n", message.c_str());
    return 1;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: vantrel_icon_to_png ICON PNG");
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    try {
        if (file.size() < 6 || little(file, 0, 2) != 0 || little(file, 2, 2) != 1)
            return fail("not an icon file");
        size_t count = little(file, 4, 2);
        size_t best = 0;
        uint32_t best_area = 0;
        for (size_t i = 0; i < count; ++i) {
            size_t entry = 6 + i * 16;
            uint32_t width = file.at(entry) ? file.at(entry) : 256;
            uint32_t height = file.at(entry + 1) ? file.at(entry + 1) : 256;
            if (width * height > best_area) {
                best_area = width * height;
                best = entry;
            }
        }
        if (!best_area)
            return fail("the icon holds no image");
        size_t image = little(file, best + 12, 4);
        int width = int(little(file, image + 4, 4));
        int height = int(little(file, image + 8, 4)) / 2; // colour rows and mask rows
        int bits = int(little(file, image + 14, 2));
        size_t header = little(file, image, 4);
        size_t colours = little(file, image + 32, 4);
        if (bits <= 8 && colours == 0)
            colours = size_t(1) << bits;
        if (bits > 8)
            colours = 0;
        size_t palette = image + header;
        size_t pixels = palette + colours * 4;
        size_t row_bytes = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
        size_t mask = pixels + row_bytes * size_t(height);
        size_t mask_row_bytes = ((size_t(width) + 31) / 32) * 4;
        if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
            return fail("unsupported icon image");

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            size_t row = pixels + size_t(height - 1 - y) * row_bytes;
            size_t mask_row = mask + size_t(height - 1 - y) * mask_row_bytes;
            auto* out = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) {
                uint32_t b, g, r, a = 255;
                if (bits <= 8) {
                    size_t bit = size_t(x) * size_t(bits);
                    uint8_t byte = file.at(row + bit / 8);
                    unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    size_t entry = palette + index * 4;
                    b = file.at(entry), g = file.at(entry + 1), r = file.at(entry + 2);
                } else {
                    size_t at = row + size_t(x) * size_t(bits / 8);
                    b = file.at(at), g = file.at(at + 1), r = file.at(at + 2);
                    if (bits == 32)
                        a = file.at(at + 3);
                }
                if (bits != 32 && (file.at(mask_row + size_t(x) / 8) >> (7 - x % 8)) & 1)
                    a = 0;
                // Cairo keeps colours premultiplied by their alpha.
                out[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
            }
        }
        cairo_surface_mark_dirty(surface);
        cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            return fail(std::string("cannot write ") + argv[2] + ": " + cairo_status_to_string(status));
    } catch (std::out_of_range const&) {
        return fail("the icon file is cut short");
    }
    return 0;
}
