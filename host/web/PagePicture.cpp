// The page's PNG of a frame, through libpng's write API: see PagePicture.h.
#include "PagePicture.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace Web {

namespace {

    // The io pointer is the std::string given to png_set_write_fn, which grows as libpng hands
    // over each piece.
    void append(png_structp png, png_bytep data, size_t length)
    {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char const*>(data), length);
    }

    // The bytes are already in memory. It is still passed, since a null flush function makes
    // libpng use its stdio one, which takes the io pointer for a FILE*.
    void flush(png_structp) { }

}

std::string page_png(int width, int height, std::vector<uint32_t> const& pixels)
{
    // Widened before multiplying, so a large frame does not overflow int; the equality also keeps
    // the loops below inside both buffers.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        return {};
    std::string bytes;
    // Rows of RGB, made before libpng takes over (its errors jump back here,
    // past any destructor, so nothing with one lives across setjmp).
    std::vector<png_byte> rows(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The cast keeps the low eight bits: 0x00123456 becomes 0x12, 0x34, 0x56.
        rows[i * 3] = png_byte(pixels[i] >> 16);
        rows[i * 3 + 1] = png_byte(pixels[i] >> 8);
        rows[i * 3 + 2] = png_byte(pixels[i]);
    }
    std::vector<png_bytep> row_pointers(static_cast<size_t>(height));
    // These point into `rows`, which must not be resized until the picture is written.
    for (int y = 0; y < height; ++y)
        row_pointers[size_t(y)] = rows.data() + size_t(y) * size_t(width) * 3;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call returns here a second time with a nonzero value; the
    // structures are freed and whatever was already written is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &bytes, append, flush);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, row_pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}
