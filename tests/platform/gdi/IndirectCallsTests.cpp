// GDI calls the program does not make today, as documented: the Indirect
// forms make the same objects as their direct ones, GetTextAlign reads what
// SetTextAlign set, TransparentBlt leaves the transparent colour's pixels.
#include "GdiFixture.h"

// These tests run the calls against the fixture's surface and compare either pixels or returned
// values. Each object is created from a description structure, used for drawing and then deleted
// once no context holds it. Null arguments are checked alongside, to pin down the failure result
// of each call.
class GdiIndirect : public GdiScreen { };

TEST_F(GdiIndirect, IndirectObjectsDrawAsTheirDirectForms)
{
    LOGBRUSH brush_description { BS_SOLID, RGB(200, 0, 0), 0 };
    HBRUSH brush = CreateBrushIndirect(&brush_description);
    ASSERT_NE(brush, nullptr);
    RECT area { 10, 10, 30, 20 };
    FillRect(hdc, &area, brush);
    EXPECT_EQ(at(10, 10), RGB(200, 0, 0));
    // The rectangle runs from 10 to 30 and 10 to 20 with the far edges excluded, so (29, 19) is
    // the last pixel filled.
    EXPECT_EQ(at(29, 19), RGB(200, 0, 0));
    EXPECT_EQ(at(30, 19), RGB(255, 255, 255)) << "right edge excluded";
    EXPECT_EQ(CreateBrushIndirect(nullptr), nullptr);

    LOGPEN pen_description { PS_SOLID, { 1, 0 }, RGB(0, 0, 200) };
    HPEN pen = CreatePenIndirect(&pen_description);
    ASSERT_NE(pen, nullptr);
    HGDIOBJ old = SelectObject(hdc, pen);
    POINT line[2] = { { 40, 50 }, { 60, 50 } };
    Polyline(hdc, line, 2);
    // The old pen goes back so that the new one can be deleted at the end.
    SelectObject(hdc, old);
    EXPECT_EQ(at(45, 50), RGB(0, 0, 200));
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);

    RECT region_rect { 5, 5, 15, 25 };
    HRGN region = CreateRectRgnIndirect(&region_rect);
    ASSERT_NE(region, nullptr);
    // As a clip region it limits drawing to its rectangle.
    clear(RGB(255, 255, 255));
    EXPECT_NE(SelectClipRgn(hdc, region), ERROR);
    RECT everything { 0, 0, width, height };
    FillRect(hdc, &everything, brush);
    // A null region lifts the clip, so the region is no longer in the way of later drawing.
    SelectClipRgn(hdc, nullptr);
    EXPECT_EQ(at(5, 5), RGB(200, 0, 0));
    EXPECT_EQ(at(14, 24), RGB(200, 0, 0));
    // One pixel past the right edge, then one past the bottom: 15 and 25 are the first coordinates
    // outside the region.
    EXPECT_EQ(at(15, 24), RGB(255, 255, 255));
    EXPECT_EQ(at(14, 25), RGB(255, 255, 255));
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);

    DeleteObject(brush);
    DeleteObject(pen);
    DeleteObject(region);
}

TEST_F(GdiIndirect, TextAlignReadsBack)
{
    EXPECT_EQ(GetTextAlign(hdc), UINT(TA_LEFT | TA_TOP)) << "the default";
    UINT previous = SetTextAlign(hdc, TA_RIGHT | TA_BOTTOM);
    EXPECT_EQ(previous, UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(hdc), UINT(TA_RIGHT | TA_BOTTOM));
    // The default alignment is zero, so failure needs a value of its own to be told apart from it.
    EXPECT_EQ(GetTextAlign(nullptr), UINT(GDI_ERROR));
}

TEST_F(GdiIndirect, TransparentBltLeavesTheTransparentColour)
{
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, 4, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Magenta, red, magenta, red.
    for (int x = 0; x < 4; ++x)
        SetPixel(memory, x, 0, x % 2 ? RGB(255, 0, 0) : RGB(255, 0, 255));
    // This writes to the screen surface only; the memory bitmap keeps its four pixels. Green
    // differs from both of its colours, so a skipped pixel can be told from a copied one.
    clear(RGB(0, 255, 0));
    // Source and target are both 4 by 1, so nothing is scaled and source pixel x lands at 10 + x.
    // Pixels 0 and 2 match the key and are skipped.
    EXPECT_TRUE(TransparentBlt(hdc, 10, 10, 4, 1, memory, 0, 0, 4, 1, RGB(255, 0, 255)));
    EXPECT_EQ(at(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(at(11, 10), RGB(255, 0, 0));
    EXPECT_EQ(at(12, 10), RGB(0, 255, 0));
    EXPECT_EQ(at(13, 10), RGB(255, 0, 0));
    // With the old bitmap back in place, the test's own can be deleted even before its context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
