// The page's PNG of a frame reads back, pixel for pixel, through libpng's
// own reader; frames that are not whole are not written.
#include <PagePicture.h>

#include <gtest/gtest.h>
#include <png.h>

namespace {

// Decodes in libpng's two steps, begin and finish. A failure in either returns an empty vector and
// leaves the width and height untouched.
std::vector<uint32_t> read_back(std::string const& bytes, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: 7 by 5
    // pixels at 3 bytes each need 105 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    return pixels;
}

TEST(PagePicture, AFrameReadsBackPixelForPixel)
{
    int const width = 7, height = 5;
    std::vector<uint32_t> pixels;
    // Pixel 3 becomes 0x0F1E2D, for example. The values differ from pixel to pixel, so a shifted
    // row or swapped channel shows.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(uint32_t(i * 0x050A0F) & 0x00FFFFFF);
    pixels[0] = 0x00FFFFFF;
    pixels[1] = 0x00000000;
    pixels[2] = 0x00FF0000;
    auto bytes = Web::page_png(width, height, pixels);
    ASSERT_FALSE(bytes.empty());
    int read_width = 0, read_height = 0;
    EXPECT_EQ(read_back(bytes, read_width, read_height), pixels);
    EXPECT_EQ(read_width, width);
    EXPECT_EQ(read_height, height);
}

TEST(PagePicture, AFrameThatIsNotWholeIsNotWritten)
{
    EXPECT_EQ(Web::page_png(0, 5, {}), "");
    // Three pixels cannot fill two rows of two.
    EXPECT_EQ(Web::page_png(2, 2, { 1, 2, 3 }), "");
    // The two pixels would fit 1 by 2, so only the sign is wrong.
    EXPECT_EQ(Web::page_png(-1, 2, { 1, 2 }), "");
}

}
