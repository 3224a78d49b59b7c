// Painting one row of the main list the way the program does it (fill,
// the icons loaded and drawn with TransparentImage, three DrawTextW, the
// separator Polyline), against a raw Cairo fill of the whole 176 x 220
// screen in the same run as the yardstick.
#include <GdiDevice.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstring>
#include <vector>
#include <windows.h>

namespace {

// Times the painting of one list row on a memory surface, against a plain Cairo fill of that whole
// surface. Screen owns the surface and the device context that draws on it. icon_dib builds the
// packed bitmaps before the clock starts; paint_row turns them into GDI objects on every call,
// draws the row and deletes what it made. A second benchmark repeats only the fill and the three
// texts, so the two times can be compared. Fonts are created outside the loops.
constexpr int screen_width = 176;
constexpr int screen_height = 220;

// A 4-bit DIB as the icon resources are: white background, a dark shape.
std::vector<uint8_t> icon_dib(int w, int h)
{
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biClrUsed = 16;
    // Header and palette take 40 + 64 = 104 bytes; the pixel rows are appended after them.
    std::vector<uint8_t> dib(sizeof header + 16 * 4);
    std::memcpy(dib.data(), &header, sizeof header);
    RGBQUAD palette[16] {};
    // Only entry 15 is white and the others stay black, so a byte of 0xFF is two white pixels and
    // 0x00 two black ones.
    palette[15] = { 255, 255, 255, 0 };
    std::memcpy(dib.data() + sizeof header, palette, sizeof palette);
    // DIB rows are padded to four bytes: 18 pixels are 72 bits and take 12 bytes, 35 pixels are
    // 140 bits and take 20.
    size_t stride = ((w * 4 + 31) / 32) * 4;
    // Bytes 2 to 5 are pixels 4 to 11; at a height of 15 the dark block covers rows 4 to 11.
    for (int y = 0; y < h; ++y)
        for (size_t b = 0; b < stride; ++b)
            dib.push_back((y > 3 && y < h - 3 && b > 1 && b < 6) ? 0x00 : 0xFF);
    return dib;
}

// Members are initialised in the order declared, so `surface` must stand before `hdc`, which is
// built on it. The destructor goes the other way round.
struct Screen {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen_width, screen_height);
    HDC hdc = static_cast<HDC>(Gdi::create_surface_dc(surface, 0, 0, { 0, 0, screen_width, screen_height }));
    ~Screen()
    {
        Gdi::destroy_surface_dc(hdc);
        cairo_surface_destroy(surface);
    }
};

HFONT make_font(LONG height, LONG weight)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return CreateFontIndirectW(&lf);
}

// Puts back the font and pen it found, but leaves the text colour, background colour and
// background mode changed. Creating and deleting the bitmaps and their contexts is part of the
// measured cost.
void paint_row(HDC hdc, RECT r, bool selected, HFONT bold, HFONT normal, std::vector<uint8_t> const& bell_dib,
    std::vector<uint8_t> const& series_dib)
{
    COLORREF background = selected ? RGB(167, 194, 150) : RGB(214, 227, 206);
    HBRUSH brush = CreateSolidBrush(background);
    RECT wide = r;
    wide.right += 20;
    FillRect(hdc, &wide, brush);
    DeleteObject(brush);

    HDC bell_dc = CreateCompatibleDC(hdc);
    HBITMAP bell = static_cast<HBITMAP>(Gdi::create_bitmap_from_dib(bell_dib.data(), bell_dib.size()));
    // The previous bitmap is kept because `bell` can't be deleted while it is selected.
    HGDIOBJ old_bell = SelectObject(bell_dc, bell);
    BITMAP bm;
    GetObjectW(bell, sizeof bm, &bm);

    HGDIOBJ old_font = SelectObject(hdc, bold);
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkMode(hdc, TRANSPARENT);
    SetBkColor(hdc, background);
    RECT upper = r;
    upper.left += 3;
    upper.bottom -= (r.bottom - r.top) / 2;
    DrawTextW(hdc, u"Electricity [Paid]", -1, &upper, DT_SINGLELINE | DT_VCENTER);
    // White is left out, so the row's fill shows around the shape. With a right edge of 165 and a
    // width of 18 the icon starts at 144.
    TransparentImage(hdc, r.right - bm.bmWidth - 3, r.top + 1, bm.bmWidth, bm.bmHeight, bell_dc, 0, 0,
        bm.bmWidth, bm.bmHeight, RGB(255, 255, 255));

    HDC series_dc = CreateCompatibleDC(hdc);
    HBITMAP series = static_cast<HBITMAP>(Gdi::create_bitmap_from_dib(series_dib.data(), series_dib.size()));
    HGDIOBJ old_series = SelectObject(series_dc, series);
    // One step further left, each step being the bell's width plus 3: 165 - 2 * 21 = 123.
    TransparentImage(hdc, r.right - 2 * (bm.bmWidth + 3), r.top + 1, bm.bmWidth, bm.bmHeight, series_dc, 0, 0,
        bm.bmWidth, bm.bmHeight, RGB(255, 255, 255));

    // Going back to the original font first makes the next call return that one, not the bold
    // font, so the restore at the end is right.
    SelectObject(hdc, old_font);
    old_font = SelectObject(hdc, normal);
    RECT lower = r;
    lower.left += 5;
    lower.top += (r.bottom - r.top) / 2;
    DrawTextW(hdc, u"12/20/2026 9:00 AM", -1, &lower, DT_SINGLELINE | DT_VCENTER);
    DrawTextW(hdc, u"$1,234.56", -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    POINT line[] = { { r.left, r.bottom - 1 }, { r.right, r.bottom - 1 } };
    Polyline(hdc, line, 2);

    // Everything is deselected before it is deleted, since GDI does not free an object that a
    // device context still holds.
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_font);
    SelectObject(bell_dc, old_bell);
    SelectObject(series_dc, old_series);
    DeleteObject(pen);
    DeleteDC(bell_dc);
    DeleteDC(series_dc);
    DeleteObject(bell);
    DeleteObject(series);
}

void BM_PaintListRow(benchmark::State& state)
{
    Screen screen;
    HFONT bold = make_font(13, FW_BOLD);
    HFONT normal = make_font(12, FW_NORMAL);
    auto bell = icon_dib(18, 15);
    auto series = icon_dib(35, 16);
    int row = 0;
    for (auto _ : state) {
        // Six rows of 28 pixels end at 168, inside the 220-pixel surface. One in six is painted as
        // selected.
        RECT r { 0, 28 * row, 165, 28 * row + 28 };
        paint_row(screen.hdc, r, row == 2, bold, normal, bell, series);
        row = (row + 1) % 6;
    }
    DeleteObject(bold);
    DeleteObject(normal);
    // Read after the fonts are gone but with the screen still alive. An object left behind by
    // paint_row would make this grow with the number of iterations.
    state.counters["live_objects"] = Gdi::live_object_count();
}
BENCHMARK(BM_PaintListRow);

// The same row with the icons loaded once, as a program that keeps its
// bitmaps would paint it: the cost of drawing alone.
void BM_PaintListRowDrawingOnly(benchmark::State& state)
{
    Screen screen;
    HFONT bold = make_font(13, FW_BOLD);
    HFONT normal = make_font(12, FW_NORMAL);
    for (auto _ : state) {
        HBRUSH brush = CreateSolidBrush(RGB(214, 227, 206));
        // The second row, with its halves worked out beforehand: 28 to 42 and 42 to 56.
        RECT r { 0, 28, 165, 56 };
        FillRect(screen.hdc, &r, brush);
        DeleteObject(brush);
        SelectObject(screen.hdc, bold);
        SetBkMode(screen.hdc, TRANSPARENT);
        RECT upper { 3, 28, 165, 42 };
        DrawTextW(screen.hdc, u"Electricity [Paid]", -1, &upper, DT_SINGLELINE | DT_VCENTER);
        SelectObject(screen.hdc, normal);
        RECT lower { 5, 42, 165, 56 };
        DrawTextW(screen.hdc, u"12/20/2026 9:00 AM", -1, &lower, DT_SINGLELINE | DT_VCENTER);
        DrawTextW(screen.hdc, u"$1,234.56", -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        // Takes the program's font out of the device context, so both can be deleted after the
        // loop. A stock font needs no deletion.
        SelectObject(screen.hdc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(bold);
    DeleteObject(normal);
}
BENCHMARK(BM_PaintListRowDrawingOnly);

void BM_RawCairoFillWholeScreen(benchmark::State& state)
{
    Screen screen;
    // Draws straight on the surface, past the device context, so no GDI work is counted.
    cairo_t* cr = cairo_create(screen.surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    int shade = 0;
    for (auto _ : state) {
        // Changes the red part at each fill; the mask starts it again at 0 after 255.
        cairo_set_source_rgb(cr, (shade & 0xFF) / 255.0, 0.5, 0.5);
        cairo_rectangle(cr, 0, 0, screen_width, screen_height);
        cairo_fill(cr);
        ++shade;
    }
    cairo_destroy(cr);
}
BENCHMARK(BM_RawCairoFillWholeScreen);

}
