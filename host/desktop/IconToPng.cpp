// Build tool: writes the program's icon (program/resources/Vantrel.ico) as
// PNGs for the desktop's icon theme, one per size, in the theme's layout:
//   vantrel_icon_to_png Vantrel.ico OUTDIR SIZE...
// writes OUTDIR/<SIZE>x<SIZE>/apps/vantrel.png for each SIZE. A size the icon
// holds is that image as it is; a whole multiple of the icon's largest image
// is that image with each pixel made a square block, so it stays crisp; any
// other size is the largest image scaled smoothly.
// Reads the icon directory and each image's DIB (BITMAPINFOHEADER, a colour
// table for 1, 4 and 8 bits per pixel, the colour rows bottom-up, then the
// 1-bit transparency mask), as the icon file format lays them out.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Chooses the image with the largest area from an icon's directory, decodes its bitmap into a
// cairo surface and writes that as a PNG. Numbers are read low byte first, so the bytes 10 01 give
// 0x0110. File bytes are read with at(), which throws past the end, so a file cut short ends in
// main's catch block. The exit status is 0 on success and 1 on a reported failure.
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

// One image of the icon as a Cairo surface, or null when its format is not
// one the icon format allows. Throws std::out_of_range on a short file.
Surface decode_image(std::vector<uint8_t> const& file, size_t image)
{
    int width = int(little(file, image + 4, 4));
    int height = int(little(file, image + 8, 4)) / 2; // colour rows and mask rows
    int bits = int(little(file, image + 14, 2));
    size_t header = little(file, image, 4);
    size_t colours = little(file, image + 32, 4);
    if (bits <= 8 && colours == 0)
        colours = size_t(1) << bits;
    if (bits > 8)
        colours = 0;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024
        || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return Surface(nullptr, cairo_surface_destroy);
    size_t palette = image + header;
    size_t pixels = palette + colours * 4;
    size_t row_bytes = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    size_t mask = pixels + row_bytes * size_t(height);
    size_t mask_row_bytes = ((size_t(width) + 31) / 32) * 4;

    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    auto* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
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
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The icon's image at `size` pixels square: the image of that size, else the
// largest one scaled, in square blocks where `size` is a whole multiple of it.
Surface image_at(std::vector<Surface> const& images, int size)
{
    cairo_surface_t* largest = nullptr;
    for (auto const& image : images) {
        int width = cairo_image_surface_get_width(image.get());
        if (width == size && cairo_image_surface_get_height(image.get()) == size)
            largest = image.get();
    }
    bool exact = largest != nullptr;
    if (!exact) {
        for (auto const& image : images) {
            if (!largest
                || cairo_image_surface_get_width(image.get()) > cairo_image_surface_get_width(largest))
                largest = image.get();
        }
    }
    int width = cairo_image_surface_get_width(largest);
    int height = cairo_image_surface_get_height(largest);
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    cairo_t* cr = cairo_create(out.get());
    cairo_scale(cr, double(size) / width, double(size) / height);
    cairo_set_source_surface(cr, largest, 0, 0);
    bool blocks = exact || (size % width == 0 && size % height == 0);
    cairo_pattern_set_filter(cairo_get_source(cr), blocks ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

}

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail("usage: vantrel_icon_to_png ICON OUTDIR SIZE...");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + argv[1]);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    std::vector<Surface> images;
    try {
        if (file.size() < 6 || little(file, 0, 2) != 0 || little(file, 2, 2) != 1)
            return fail("not an icon file");
        size_t count = little(file, 4, 2);
        for (size_t i = 0; i < count; ++i) {
            auto image = decode_image(file, little(file, 6 + i * 16 + 12, 4));
            if (!image)
                return fail("unsupported icon image");
            images.push_back(std::move(image));
        }
    } catch (std::out_of_range const&) {
        return fail("the icon file is cut short");
    }
    if (images.empty())
        return fail("the icon holds no image");

    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end || size < 1 || size > 1024)
            return fail(std::string("not a size: ") + argv[i]);
        auto folder
            = std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        auto path = (folder / "vantrel.png").string();
        auto image = image_at(images, int(size));
        cairo_status_t status = cairo_surface_write_to_png(image.get(), path.c_str());
        if (status != CAIRO_STATUS_SUCCESS)
            return fail("cannot write " + path + ": " + cairo_status_to_string(status));
    }
    return 0;
}
