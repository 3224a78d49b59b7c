// Shapes, lines and pixels land on exactly the pixels GDI documents: fills
// leave out the right and bottom edges, lines leave out their end point,
// and everything stays inside the context's clip.
#include "GdiFixture.h"

#include <functional>

namespace {

// Drawing is checked by what it leaves on the fixture's screen: the bounding box of all changed
// pixels, the number in the ink colour, or single pixels. A table of small draw functions runs
// through one loop that clears the screen before each entry, while separate tests cover brushes,
// wide and dashed pens, window contexts, clips and the current position. The table entries share
// one context, so each has to put back the pens, brushes and modes it sets.
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF ink = RGB(200, 30, 40);

class GdiDrawing : public GdiScreen {
protected:
    // Selects the pen only while draw runs. The old pen goes back before the deletion, because GDI
    // does not delete a pen that is still selected.
    void with_pen(int style, int w, COLORREF color, std::function<void()> draw)
    {
        HPEN pen = CreatePen(style, w, color);
        HGDIOBJ old = SelectObject(hdc, pen);
        draw();
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
};

// One drawing on a white screen, the bounds of what changed and how many
// pixels took the ink colour (every changed pixel must be ink).
struct InkCase {
    char const* name;
    std::function<void(HDC)> draw;
    // Right and bottom are the first column and row without ink. An empty rectangle of zeros means
    // that nothing was drawn.
    RECT bounds;
    // A negative number skips the count, as for curves, where only the bounds and the lack of
    // blended pixels are checked.
    int pixels;
};

// Takes the context as an argument because the table's functions are not members of the fixture
// and cannot use with_pen.
void with_ink_pen(HDC hdc, int style, std::function<void()> draw)
{
    HPEN pen = CreatePen(style, 1, ink);
    HGDIOBJ old = SelectObject(hdc, pen);
    draw();
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void with_ink_brush(HDC hdc, std::function<void()> draw)
{
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    // Without a pen there is no outline, so all the ink comes from the fill.
    HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(NULL_PEN));
    draw();
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    DeleteObject(brush);
}

InkCase const ink_cases[] = {
    { "FillRect covers left/top, not right/bottom",
        [](HDC h) {
            // 20 columns by 5 rows make 100 pixels.
            fill(h, { 10, 20, 30, 25 }, ink);
        },
        { 10, 20, 30, 25 }, 100 },
    { "FillRect given backwards fills nothing",
        [](HDC h) {
            // Left is greater than right, and the rectangle is taken as empty instead of having
            // its sides swapped.
            fill(h, { 30, 20, 10, 25 }, ink);
        },
        {}, 0 },
    { "FillRect past the screen is cut at the edge",
        [](HDC h) {
            // The screen is 176 x 220, which leaves 6 columns and 5 rows, 30 pixels.
            fill(h, { 170, 215, 300, 300 }, ink);
        },
        { 170, 215, 176, 220 }, 30 },
    { "horizontal Polyline leaves out its end point",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                POINT p[] = { { 0, 27 }, { 165, 27 } };
                Polyline(h, p, 2);
            });
        },
        { 0, 27, 165, 28 }, 165 },
    { "vertical LineTo from MoveToEx",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                MoveToEx(h, 7, 3, nullptr);
                LineTo(h, 7, 13);
            });
        },
        { 7, 3, 8, 13 }, 10 },
    { "diagonal line",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                MoveToEx(h, 0, 0, nullptr);
                LineTo(h, 5, 5);
            });
        },
        { 0, 0, 5, 5 }, 5 },
    { "line drawn right to left",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                // The start at 20 is drawn and the end at 10 is not, so the ink covers 11 to 20.
                // Direction decides which end is missing.
                MoveToEx(h, 20, 4, nullptr);
                LineTo(h, 10, 4);
            });
        },
        { 11, 4, 21, 5 }, 10 },
    { "shallow line rounds to the nearest row",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                // The line rises 0.2 a column. Columns 0 to 2 round to row 0, 3 to 7 to row 1, and
                // 8 and 9 to row 2, so three rows are touched with one pixel in each column.
                MoveToEx(h, 0, 0, nullptr);
                LineTo(h, 10, 2);
            });
        },
        { 0, 0, 10, 3 }, 10 },
    { "Polyline corner shares its point once",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                // The first part covers x = 10 to 19 and the second starts on the corner and
                // covers y = 10 to 19, so 10 + 10 pixels with the corner counted once.
                POINT p[] = { { 10, 10 }, { 20, 10 }, { 20, 20 } };
                Polyline(h, p, 3);
            });
        },
        { 10, 10, 21, 20 }, 20 },
    { "dashed pen: 18 on, 6 off",
        [](HDC h) {
            // Transparent mode leaves the gaps unpainted, and the mode is put back afterwards for
            // the entries that follow.
            SetBkMode(h, TRANSPARENT);
            with_ink_pen(h, PS_DASH, [&] {
                // Pixels 0 to 17 are on, 18 to 23 off and 24 to 29 on again, where the line ends
                // partway through its second dash.
                POINT p[] = { { 0, 5 }, { 30, 5 } };
                Polyline(h, p, 2);
            });
            SetBkMode(h, OPAQUE);
        },
        { 0, 5, 30, 6 }, 18 + 6 },
    { "null pen draws nothing",
        [](HDC h) {
            with_ink_pen(h, PS_NULL, [&] {
                POINT p[] = { { 0, 5 }, { 30, 5 } };
                Polyline(h, p, 2);
            });
        },
        {}, 0 },
    { "Rectangle outline covers its whole box",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                // An empty brush keeps the inside unpainted, so only the outline counts: two rows
                // of 10 and two sides of 3 between them, 26 pixels.
                SelectObject(h, GetStockObject(NULL_BRUSH));
                Rectangle(h, 10, 10, 20, 15);
                SelectObject(h, GetStockObject(WHITE_BRUSH));
            });
        },
        { 10, 10, 20, 15 }, 2 * 10 + 2 * 3 },
    { "Rectangle without a pen is a pixel smaller each way",
        [](HDC h) { with_ink_brush(h, [&] { Rectangle(h, 10, 10, 20, 15); }); }, { 10, 10, 19, 14 }, 9 * 4 },
    { "Ellipse stays inside its box", [](HDC h) { with_ink_brush(h, [&] { Ellipse(h, 40, 40, 60, 50); }); },
        { 40, 40, 60, 50 }, -1 },
    { "RoundRect stays inside its box",
        [](HDC h) {
            with_ink_pen(h, PS_SOLID, [&] {
                SelectObject(h, GetStockObject(NULL_BRUSH));
                RoundRect(h, 60, 60, 80, 75, 6, 6);
                SelectObject(h, GetStockObject(WHITE_BRUSH));
            });
        },
        { 60, 60, 80, 75 }, -1 },
    { "Polygon fill",
        [](HDC h) {
            with_ink_brush(h, [&] {
                // With no pen the right and bottom edges are left out, so corners at 0 and 10 give
                // 10 x 10 pixels.
                POINT p[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
                Polygon(h, p, 4);
            });
        },
        { 0, 0, 10, 10 }, 100 },
    { "SetPixel", [](HDC h) { EXPECT_EQ(SetPixel(h, 3, 4, ink), ink); }, { 3, 4, 4, 5 }, 1 },
};

TEST_F(GdiDrawing, ShapesAndLinesHitExactPixels)
{
    for (auto const& c : ink_cases) {
        SCOPED_TRACE(c.name);
        clear(white);
        c.draw(hdc);
        RECT b = ink_bounds(white);
        EXPECT_EQ(b.left, c.bounds.left);
        EXPECT_EQ(b.top, c.bounds.top);
        EXPECT_EQ(b.right, c.bounds.right);
        EXPECT_EQ(b.bottom, c.bounds.bottom);
        int changed = count_not(white, { 0, 0, width, height });
        // Counts ink as everything that is not "not ink". A blended edge pixel would raise changed
        // but not this number, so the two would differ.
        int inked = (width * height) - count_not(ink, { 0, 0, width, height });
        // Shapes and lines are not antialiased: every changed pixel is ink.
        EXPECT_EQ(changed, inked);
        if (c.pixels >= 0) {
            EXPECT_EQ(inked, c.pixels);
        }
    }
}

TEST_F(GdiDrawing, RectangleBorderUsesThePenAndInsideTheBrush)
{
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    // The box covers columns 10 to 19 and rows 10 to 14. The pen takes the outer ring and the
    // brush starts one pixel in, from (11, 11) to (18, 13).
    with_pen(PS_SOLID, 1, ink, [&] { Rectangle(hdc, 10, 10, 20, 15); });
    SelectObject(hdc, old_brush);
    DeleteObject(brush);
    EXPECT_EQ(at(10, 10), ink);
    EXPECT_EQ(at(19, 14), ink);
    EXPECT_EQ(at(11, 11), RGB(0, 0, 255));
    EXPECT_EQ(at(18, 13), RGB(0, 0, 255));
    EXPECT_EQ(at(20, 15), white);
}

TEST_F(GdiDrawing, DashedLinesFillTheirGapsInOpaqueMode)
{
    // The mode is not set here, so the test relies on GDI's default, which is opaque. The gaps
    // must then take this colour.
    SetBkColor(hdc, RGB(0, 255, 0));
    with_pen(PS_DASH, 1, ink, [&] {
        POINT p[] = { { 0, 5 }, { 30, 5 } };
        Polyline(hdc, p, 2);
    });
    EXPECT_EQ(at(0, 5), ink);
    EXPECT_EQ(at(17, 5), ink);
    EXPECT_EQ(at(18, 5), RGB(0, 255, 0));
    EXPECT_EQ(at(23, 5), RGB(0, 255, 0));
    EXPECT_EQ(at(24, 5), ink);
}

TEST_F(GdiDrawing, WidePensCoverTheirWidth)
{
    // A width of 3 is centred on the path, one row on either side of row 50. Column 40 is
    // mid-line, so the shape of the ends plays no part.
    with_pen(PS_SOLID, 3, ink, [&] {
        MoveToEx(hdc, 20, 50, nullptr);
        LineTo(hdc, 60, 50);
    });
    EXPECT_EQ(at(40, 49), ink);
    EXPECT_EQ(at(40, 50), ink);
    EXPECT_EQ(at(40, 51), ink);
    EXPECT_EQ(at(40, 48), white);
    EXPECT_EQ(at(40, 52), white);
}

TEST_F(GdiDrawing, AWindowContextDrawsAtItsOriginInsideItsClip)
{
    // A window at (10, 20), 50 x 30, as the window manager would make it.
    HDC window = make_dc(10, 20, { 10, 20, 60, 50 });
    // Coordinates count from the window's origin, so (0, 0) lands on (10, 20) and the last pixel,
    // (4, 4), on (14, 24).
    fill(window, { 0, 0, 5, 5 }, ink);
    EXPECT_EQ(at(10, 20), ink);
    EXPECT_EQ(at(14, 24), ink);
    EXPECT_EQ(at(15, 25), white);

    clear(white);
    fill(window, { -100, -100, 1000, 1000 }, ink);
    RECT b = ink_bounds(white);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 60);
    EXPECT_EQ(b.bottom, 50);
    EXPECT_EQ(GetPixel(window, 0, 0), ink);
    // The window is 50 wide, so its columns end at 49 and x = 50 is the first one outside.
    EXPECT_EQ(GetPixel(window, 50, 0), CLR_INVALID); // outside the window
    EXPECT_EQ(SetPixel(window, -1, 0, ink), CLR_INVALID);

    // BeginPaint's update region narrows it further.
    clear(white);
    // The new clip is in screen coordinates although the fill below uses window ones. That fill
    // spans screen columns 10 to 59 and is cut to 20 to 29.
    Gdi::set_surface_dc_clip(window, { 20, 20, 30, 30 });
    fill(window, { 0, 0, 50, 30 }, ink);
    b = ink_bounds(white);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 30);
    Gdi::destroy_surface_dc(window);
}

TEST_F(GdiDrawing, ProgramClipNarrowsAndResets)
{
    EXPECT_EQ(IntersectClipRect(hdc, 10, 10, 40, 30), SIMPLEREGION);
    // Each call can only shrink the clip. The two rectangles share (20, 10) to (40, 30), which is
    // the box read back below.
    EXPECT_EQ(IntersectClipRect(hdc, 20, 0, 100, 100), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(hdc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 40);
    EXPECT_EQ(box.bottom, 30);

    fill(hdc, { 0, 0, width, height }, ink);
    with_pen(PS_SOLID, 1, ink, [&] {
        MoveToEx(hdc, 0, 100, nullptr);
        // This line lies wholly below the clip and must leave no trace, which shows that lines are
        // clipped as well as fills.
        LineTo(hdc, 170, 100);
    });
    RECT b = ink_bounds(white);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.right, 40);
    EXPECT_EQ(b.bottom, 30);

    // A selected region replaces the clip; the region can go at once.
    HRGN region = CreateRectRgn(100, 100, 110, 105);
    // This region does not touch the previous clip, so an intersection would be empty. The 10 x 5
    // = 50 pixels below show that it replaces the clip, and that the context no longer needs the
    // deleted region.
    EXPECT_EQ(SelectClipRgn(hdc, region), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(region));
    clear(white);
    fill(hdc, { 0, 0, width, height }, ink);
    EXPECT_EQ(count_not(white, { 0, 0, width, height }), 50);

    // Nothing is shared with the selected region, so the clip becomes empty and drawing has no
    // effect, as opposed to being unlimited.
    EXPECT_EQ(IntersectClipRect(hdc, 0, 0, 5, 5), NULLREGION);
    clear(white);
    fill(hdc, { 0, 0, width, height }, ink);
    EXPECT_EQ(count_not(white, { 0, 0, width, height }), 0);

    // A null region removes the program's clip, so the fill reaches the whole screen again.
    EXPECT_EQ(SelectClipRgn(hdc, nullptr), SIMPLEREGION);
    fill(hdc, { 0, 0, width, height }, ink);
    EXPECT_EQ(count_not(ink, { 0, 0, width, height }), 0);
}

TEST_F(GdiDrawing, MoveToExReportsThePreviousPosition)
{
    POINT previous { -1, -1 };
    MoveToEx(hdc, 5, 6, &previous);
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    // The current position moves to (9, 6) even though that end pixel is not drawn, so a following
    // line would start there.
    LineTo(hdc, 9, 6);
    MoveToEx(hdc, 0, 0, &previous);
    EXPECT_EQ(previous.x, 9);
    EXPECT_EQ(previous.y, 6);
}

}
