// Bit-block transfers from memory contexts, the raster operations controls
// use, TransparentImage's colour key, and bitmaps made from DIBs of every
// depth the resources hold.
#include "GdiFixture.h"

#include <cstring>
#include <vector>

namespace {

// The blit tests draw with GDI calls on the fixture's screen context hdc, then read pixels back
// with at or count them with count_not. Their sources are small bitmaps of known colours, so a
// wrong offset, size or raster operation shows as a wrong pixel. The DIB tests pack an image with
// make_dib, pass it to Gdi::create_bitmap_from_dib and read the result through bitmap_pixel. A
// count covers the whole screen, so each step that counts clears it first.
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF green = RGB(0, 160, 0);
constexpr COLORREF blue = RGB(0, 0, 255);

class GdiBlit : public GdiScreen { };

TEST_F(GdiBlit, BitBltCopiesFromAMemoryContext)
{
    MemoryBitmap source(hdc, 20, 10, blue);
    // One odd pixel marks the source's origin, so a copy shifted by a single pixel would fail even
    // though the rest is plain blue.
    fill(source.dc, { 0, 0, 1, 1 }, red);
    ASSERT_TRUE(BitBlt(hdc, 50, 60, 20, 10, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(at(50, 60), red);
    EXPECT_EQ(at(51, 60), blue);
    EXPECT_EQ(at(69, 69), blue);
    EXPECT_EQ(at(70, 69), white);
    EXPECT_EQ(at(69, 70), white);

    // A part of the source, offset.
    clear(white);
    // The source is 20 x 10, so from (18, 8) it has 2 columns and 2 rows left. The rest of the 5 x
    // 5 target must stay as it was.
    BitBlt(hdc, 0, 0, 5, 5, source.dc, 18, 8, SRCCOPY);
    // Only the 2 x 2 pixels that exist in the source are copied.
    EXPECT_EQ(count_not(white, { 0, 0, width, height }), 4);
}

TEST_F(GdiBlit, BitBltStaysInsideTheDestinationClip)
{
    MemoryBitmap source(hdc, 40, 40, blue);
    // The origin and the clip are both in screen coordinates. The blit at (-5, -5) spans 5 to 45
    // on the screen, past the clip on all four sides, so the ink must end exactly at the clip.
    HDC window = make_dc(10, 10, { 10, 10, 30, 30 });
    BitBlt(window, -5, -5, 40, 40, source.dc, 0, 0, SRCCOPY);
    RECT b = ink_bounds(white);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 30);
    Gdi::destroy_surface_dc(window);
}

TEST_F(GdiBlit, BitBltWithinOneSurfaceScrolls)
{
    // Each pixel gets its own red value, so a repeated or misplaced one can be told apart.
    for (int x = 0; x < 10; ++x)
        SetPixel(hdc, x, 0, RGB(x, 0, 0));
    // Source columns 0 to 9 and target columns 2 to 11 overlap. A plain left to right copy would
    // overwrite column 2 with 0 before reading it, and then repeat 0, 1 along the row.
    BitBlt(hdc, 2, 0, 10, 1, hdc, 0, 0, SRCCOPY);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x + 2, 0), RGB(x, 0, 0)) << x;
}

TEST_F(GdiBlit, RasterOperations)
{
    // Expected colours are worked out channel by channel from the source (0F, F0, 33), the brush
    // (12, 34, 56) and the destination (3C, 3C, 55). For SRCAND the red channel is 0x0F & 0x3C =
    // 0x0C.
    struct Case {
        char const* name;
        DWORD rop;
        COLORREF expected;
    } const cases[] = {
        { "SRCCOPY", SRCCOPY, RGB(0x0F, 0xF0, 0x33) },
        { "PATCOPY takes the brush", PATCOPY, RGB(0x12, 0x34, 0x56) },
        { "BLACKNESS", BLACKNESS, RGB(0, 0, 0) },
        { "WHITENESS", WHITENESS, RGB(255, 255, 255) },
        { "DSTINVERT", DSTINVERT, RGB(0xFF - 0x3C, 0xFF - 0x3C, 0xFF - 0x55) },
        { "SRCAND", SRCAND, RGB(0x0F & 0x3C, 0xF0 & 0x3C, 0x33 & 0x55) },
        { "SRCPAINT", SRCPAINT, RGB(0x0F | 0x3C, 0xF0 | 0x3C, 0x33 | 0x55) },
        { "SRCINVERT", SRCINVERT, RGB(0x0F ^ 0x3C, 0xF0 ^ 0x3C, 0x33 ^ 0x55) },
        { "NOTSRCCOPY", NOTSRCCOPY, RGB(0xF0, 0x0F, 0xCC) },
        { "PATINVERT", PATINVERT, RGB(0x12 ^ 0x3C, 0x34 ^ 0x3C, 0x56 ^ 0x55) },
        { "MERGECOPY", MERGECOPY, RGB(0x12 & 0x0F, 0x34 & 0xF0, 0x56 & 0x33) },
    };
    MemoryBitmap source(hdc, 4, 4, RGB(0x0F, 0xF0, 0x33));
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // The brush stays selected for the whole loop, because the PAT operations and MERGECOPY take
    // their pattern from the context.
    HGDIOBJ old = SelectObject(hdc, brush);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Repainted for each case, since operations such as DSTINVERT and SRCPAINT read what is
        // already there.
        clear(RGB(0x3C, 0x3C, 0x55));
        ASSERT_TRUE(BitBlt(hdc, 1, 1, 4, 4, source.dc, 0, 0, c.rop));
        // The 4 x 4 target at (1, 1) runs from (1, 1) to (4, 4), so these are its first and last
        // pixels and (5, 5) is the first one outside.
        EXPECT_EQ(at(1, 1), c.expected);
        EXPECT_EQ(at(4, 4), c.expected);
        EXPECT_EQ(at(5, 5), RGB(0x3C, 0x3C, 0x55));
    }
    // Operations that read no source accept a NULL one; PatBlt is the same.
    clear(white);
    EXPECT_TRUE(BitBlt(hdc, 0, 0, 3, 3, nullptr, 0, 0, PATCOPY));
    // Negative sizes extend left and up from the given point, which is itself left out: 10 with -3
    // covers 7 to 9.
    EXPECT_TRUE(PatBlt(hdc, 10, 10, -3, -3, BLACKNESS));
    EXPECT_EQ(at(2, 2), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(at(7, 7), RGB(0, 0, 0));
    EXPECT_EQ(at(10, 10), white);
    // SRCCOPY needs source pixels, so a NULL source has to be reported as a failure.
    EXPECT_FALSE(BitBlt(hdc, 0, 0, 3, 3, nullptr, 0, 0, SRCCOPY));
    SelectObject(hdc, old);
    DeleteObject(brush);
}

TEST_F(GdiBlit, StretchBltScalesAndMirrors)
{
    MemoryBitmap source(hdc, 2, 1, blue);
    SetPixel(source.dc, 0, 0, red);
    // Each source pixel becomes a 2 x 2 block: columns 0 and 1 are red, 2 and 3 blue.
    ASSERT_TRUE(StretchBlt(hdc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(1, 1), red);
    EXPECT_EQ(at(2, 0), blue);
    EXPECT_EQ(at(3, 1), blue);
    // A negative width on one side flips left and right.
    ASSERT_TRUE(StretchBlt(hdc, 0, 5, 2, 1, source.dc, 1, 0, -2, 1, SRCCOPY));
    // The source starts at x = 1 and is read leftwards, pixel 1 and then pixel 0, so blue lands
    // first. Here the starting pixel is included, unlike in the PatBlt with negative sizes.
    EXPECT_EQ(at(0, 5), blue);
    EXPECT_EQ(at(1, 5), red);
}

// A bitmap like the row icons: white background, a red cross.
HBITMAP make_icon(HDC hdc)
{
    MemoryBitmap icon(hdc, 5, 5, white);
    // The two bars have 5 pixels each and share the centre, which gives 9 red pixels and 16 white
    // ones. The counts in the TransparentImage test rest on this.
    fill(icon.dc, { 2, 0, 3, 5 }, red);
    fill(icon.dc, { 0, 2, 5, 3 }, red);
    HBITMAP copy = CreateCompatibleBitmap(hdc, 5, 5);
    HDC dc = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, 5, 5, icon.dc, 0, 0, SRCCOPY);
    // The bitmap is deselected before it is returned, because GDI lets a bitmap be selected into
    // only one context at a time and the caller selects it into its own.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The caller owns the bitmap and must delete it.
    return copy;
}

TEST_F(GdiBlit, TransparentImageLeavesTheKeyColourOut)
{
    HBITMAP icon = make_icon(hdc);
    HDC icon_dc = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(icon_dc, icon);

    clear(green);
    // From a context and from the bitmap itself.
    ASSERT_TRUE(TransparentImage(hdc, 10, 10, 5, 5, icon_dc, 0, 0, 5, 5, white));
    // The icon is still selected into icon_dc here, so the bitmap form has to work on a bitmap
    // that is in use.
    ASSERT_TRUE(TransparentImage(hdc, 30, 10, 5, 5, icon, 0, 0, 5, 5, white));
    for (int base : { 10, 30 }) {
        EXPECT_EQ(at(base + 2, 10), red);
        EXPECT_EQ(at(base, 12), red);
        EXPECT_EQ(at(base, 10), green);
        EXPECT_EQ(at(base + 4, 14), green);
    }
    EXPECT_EQ(count_not(green, { 0, 0, width, height }), 2 * 9);

    // Cut to a smaller slot, as the row draws its wider series icon.
    clear(green);
    TransparentImage(hdc, 0, 0, 3, 3, icon_dc, 0, 0, 3, 3, white);
    // The top left 3 x 3 holds three pixels of each bar with (2, 2) shared, so 3 + 3 - 1 = 5.
    EXPECT_EQ(count_not(green, { 0, 0, width, height }), 5);

    // Stretched to twice the size.
    clear(green);
    TransparentImage(hdc, 0, 0, 10, 10, icon_dc, 0, 0, 5, 5, white);
    EXPECT_EQ(count_not(green, { 0, 0, width, height }), 4 * 9);
    // Source column 2 widens to columns 4 and 5, so this is the right half of the vertical bar.
    EXPECT_EQ(at(5, 0), red);

    // A key that is not in the picture copies everything.
    clear(green);
    TransparentImage(hdc, 0, 0, 5, 5, icon_dc, 0, 0, 5, 5, blue);
    EXPECT_EQ(count_not(green, { 0, 0, width, height }), 25);

    // An empty target is an error, not a drawing that happens to do nothing.
    EXPECT_FALSE(TransparentImage(hdc, 0, 0, 0, 5, icon_dc, 0, 0, 5, 5, white));
    SelectObject(icon_dc, old);
    DeleteDC(icon_dc);
    DeleteObject(icon);
}

// A packed DIB (header, colour table, pixel rows padded to 4 bytes) built
// the way a resource compiler stores a .bmp.
std::vector<uint8_t> make_dib(int w, int h, int bpp, std::vector<RGBQUAD> const& palette,
    std::vector<std::vector<int>> const& rows_top_down, bool top_down)
{
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A negative height is how a DIB says that its first stored row is the top one.
    header.biHeight = top_down ? -h : h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bpp);
    // The colour count also fixes where the pixels start: with 4 entries they follow 40 header
    // bytes and 16 table bytes. It is 0 for 24-bit images, which have no table here.
    header.biClrUsed = static_cast<DWORD>(palette.size());
    std::vector<uint8_t> out(sizeof header + palette.size() * 4);
    std::memcpy(out.data(), &header, sizeof header);
    if (!palette.empty())
        std::memcpy(out.data() + sizeof header, palette.data(), palette.size() * 4);
    // Rounds the bits of a row up to whole 32-bit units. Three pixels at 4 bits are 12 bits and
    // take 4 bytes; at 24 bits they are 72 bits and take 12.
    size_t stride = ((w * bpp + 31) / 32) * 4;
    for (int i = 0; i < h; ++i) {
        // Callers list rows from the top. For a bottom-up image of height 2, the first row stored
        // is therefore row 1.
        auto const& values = rows_top_down[top_down ? i : h - 1 - i];
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            int v = values[x];
            switch (bpp) {
            case 1:
                // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7.
                row[x / 8] |= (v & 1) << (7 - x % 8);
                break;
            case 4:
                // Even pixels take the high half of the byte and odd ones the low half. Values
                // must stay below 16, or they would spill into the neighbour.
                row[x / 2] |= (x % 2 == 0) ? (v << 4) : v;
                break;
            case 8:
                row[x] = static_cast<uint8_t>(v);
                break;
            case 24: // v is 0xRRGGBB
                // Blue is stored first, so 0xFF0000 (red) becomes 00 00 FF.
                row[3 * x] = v & 0xFF;
                row[3 * x + 1] = (v >> 8) & 0xFF;
                row[3 * x + 2] = (v >> 16) & 0xFF;
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

COLORREF bitmap_pixel(HBITMAP bitmap, int x, int y)
{
    cairo_surface_t* s = Gdi::bitmap_surface(bitmap);
    // The stride counts bytes, so it is applied to the byte pointer before the cast to 32-bit
    // pixels. Red sits in bits 16 to 23 there but in the low byte of a COLORREF, hence the
    // repacking.
    uint32_t p = reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(GdiBlit, BitmapsFromDibsOfEveryDepth)
{
    // RGBQUAD lists blue, green, red, so { 0, 0, 255, 0 } is red and { 255, 0, 0, 0 } is blue.
    std::vector<RGBQUAD> palette
        = { { 255, 255, 255, 0 }, { 0, 0, 255, 0 }, { 0, 160, 0, 0 }, { 255, 0, 0, 0 } };
    // Three pixels wide so every row needs padding.
    std::vector<std::vector<int>> indexes = { { 0, 1, 2 }, { 3, 0, 1 } };
    std::vector<std::vector<int>> bits = { { 0, 1, 1 }, { 1, 0, 0 } };
    std::vector<std::vector<int>> rgb
        = { { 0xFFFFFF, 0xFF0000, 0x00A000 }, { 0x0000FF, 0xFFFFFF, 0xFF0000 } };
    COLORREF const expected[2][3] = { { white, red, green }, { blue, white, red } };
    struct Case {
        char const* name;
        int bpp;
        std::vector<std::vector<int>> const* rows;
        std::vector<RGBQUAD> table;
    } const cases[] = {
        { "1-bit", 1, &bits, { { 255, 255, 255, 0 }, { 0, 0, 0, 0 } } },
        { "4-bit", 4, &indexes, palette },
        { "8-bit", 8, &indexes, palette },
        { "24-bit", 24, &rgb, {} },
    };
    for (auto const& c : cases) {
        // Both row orders must give the same picture, so the expected colours do not depend on
        // this flag.
        for (bool top_down : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (top_down ? " top-down" : " bottom-up"));
            auto dib = make_dib(3, 2, c.bpp, c.table, *c.rows, top_down);
            int before = Gdi::live_object_count();
            HBITMAP bitmap = static_cast<HBITMAP>(Gdi::create_bitmap_from_dib(dib.data(), dib.size()));
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(Gdi::live_object_count(), before + 1);
            BITMAP bm;
            ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), (int)sizeof bm);
            EXPECT_EQ(bm.bmWidth, 3);
            EXPECT_EQ(bm.bmHeight, 2);
            // The bitmap reports the depth of the DIB, although bitmap_pixel reads its surface as
            // 32-bit pixels at every depth.
            EXPECT_EQ(bm.bmBitsPixel, c.bpp);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    // The 1-bit image has its own table, where 0 is white and 1 black, so its
                    // colours come from the bits and not from expected.
                    COLORREF want = c.bpp == 1 ? ((*c.rows)[y][x] ? RGB(0, 0, 0) : white) : expected[y][x];
                    EXPECT_EQ(bitmap_pixel(bitmap, x, y), want) << x << "," << y;
                }
            DeleteObject(bitmap);
        }
    }
}

TEST_F(GdiBlit, DamagedDibsAreRefused)
{
    std::vector<RGBQUAD> palette(16, RGBQUAD { 1, 2, 3, 0 });
    std::vector<std::vector<int>> rows(15, std::vector<int>(18, 1));
    auto good = make_dib(18, 15, 4, palette, rows, false);
    // The unchanged image must load first; otherwise the refusals below would prove nothing about
    // the single field each one alters.
    ASSERT_NE(Gdi::create_bitmap_from_dib(good.data(), good.size()), nullptr);

    // Returns a copy of the good image with one header change, leaving its table and pixels
    // intact.
    auto header = [&](auto change) {
        auto copy = good;
        BITMAPINFOHEADER h;
        std::memcpy(&h, copy.data(), sizeof h);
        change(h);
        std::memcpy(copy.data(), &h, sizeof h);
        return copy;
    };
    // The good image has 40 header bytes, 64 table bytes and 15 rows of 12, 284 in all. One byte
    // less must already fail. With the huge height, 12 bytes a row times 0x7FFFFFFF no longer fits
    // in 32 bits, so a wrapped size could look small enough. Seventeen colours is one more than 4
    // bits can index.
    struct Case {
        char const* name;
        std::vector<uint8_t> data;
    } const cases[] = {
        { "truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 1) },
        { "truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20) },
        { "empty", {} },
        { "bad bit count", header([](BITMAPINFOHEADER& h) { h.biBitCount = 3; }) },
        { "zero width", header([](BITMAPINFOHEADER& h) { h.biWidth = 0; }) },
        { "huge height", header([](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; }) },
        { "too many colours", header([](BITMAPINFOHEADER& h) { h.biClrUsed = 17; }) },
        { "header size past the data", header([](BITMAPINFOHEADER& h) { h.biSize = 100000; }) },
        { "run-length compressed", header([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE4; }) },
        { "two planes", header([](BITMAPINFOHEADER& h) { h.biPlanes = 2; }) },
    };
    int before = Gdi::live_object_count();
    for (auto const& c : cases)
        EXPECT_EQ(Gdi::create_bitmap_from_dib(c.data.data(), c.data.size()), nullptr) << c.name;
    EXPECT_EQ(Gdi::create_bitmap_from_dib(nullptr, 100), nullptr);
    // A refusal must not leave a half-made object behind.
    EXPECT_EQ(Gdi::live_object_count(), before);
}

TEST_F(GdiBlit, CreateBitmapTakesRowsPaddedTo16Bits)
{
    // 1-bit: 0 is black, 1 white; 10 pixels use two bytes a row.
    uint8_t mono[] = { 0b10100000, 0b01000000, 0b01000000, 0b00000000 };
    // Row 0 is A0 40 in hex, which sets pixels 0, 2 and 9; pixel 9 is the second highest bit of
    // the second byte. Row 1 sets only pixel 1. The first row given is the top one.
    HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, mono);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), white);
    EXPECT_EQ(bitmap_pixel(bitmap, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(bitmap_pixel(bitmap, 9, 0), white);
    EXPECT_EQ(bitmap_pixel(bitmap, 1, 1), white);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 1), RGB(0, 0, 0));
    DeleteObject(bitmap);

    uint8_t bgr[] = { 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0 }; // red, blue, padding
    bitmap = CreateBitmap(2, 1, 1, 24, bgr);
    EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), red);
    EXPECT_EQ(bitmap_pixel(bitmap, 1, 0), blue);
    DeleteObject(bitmap);
}

}
