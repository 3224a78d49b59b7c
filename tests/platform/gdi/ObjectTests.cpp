// Object handling: SelectObject's previous object, deleting and describing
// objects, the live object count, stock objects, device caps, and the
// documented failure results for bad handles.
#include "GdiFixture.h"

namespace {

// The tests follow handles through their life: created, selected, described, deleted and then
// refused. Selection ties them together, because an object held by a context cannot be deleted, so
// the tests put the previous object back before deleting their own. Several tests take the live
// object count first and compare against it, since the fixture may already hold objects. Settings
// shared beyond one test, such as the screen profile and the system colour resolver, are put back
// at the end.
class GdiObjects : public GdiScreen { };

TEST_F(GdiObjects, SelectObjectReturnsThePreviousObjectOfItsKind)
{
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = make_font(-14);

    // A fresh context already holds a stock object of each kind, and the first selection hands
    // that one back rather than null.
    EXPECT_EQ(SelectObject(hdc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(hdc, blue), red);
    // Selecting another kind leaves the pen alone.
    EXPECT_EQ(SelectObject(hdc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(hdc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), blue);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), font);
    EXPECT_EQ(SelectObject(hdc, GetStockObject(BLACK_PEN)), blue);

    // Brush and font must leave the context too, or the deletes below would fail.
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    for (HGDIOBJ o : { (HGDIOBJ)red, (HGDIOBJ)blue, (HGDIOBJ)brush, (HGDIOBJ)font })
        EXPECT_TRUE(DeleteObject(o));
}

TEST_F(GdiObjects, AnObjectSelectedIntoAContextCannotBeDeleted)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(hdc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(hdc, old);
    EXPECT_TRUE(DeleteObject(pen));
    // Once deleted the handle is dead.
    EXPECT_FALSE(DeleteObject(pen));
    // On a live pen a null buffer asks for the size, so zero here comes from the dead handle and
    // not from the missing buffer.
    EXPECT_EQ(GetObjectW(pen, sizeof(LOGPEN), nullptr), 0);
    EXPECT_EQ(SelectObject(hdc, pen), nullptr);

    // A bitmap goes once its memory context has been deleted.
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, 4, 4);
    SelectObject(mem, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    // The bitmap is still selected at this point. Deleting the context releases it, with no need
    // to select the old bitmap back.
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiObjects, ABitmapSitsInOneMemoryContextOnly)
{
    HDC first = CreateCompatibleDC(hdc);
    HDC second = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, 8, 8);
    HGDIOBJ stock = SelectObject(first, bitmap);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // A window's context holds no bitmap.
    EXPECT_EQ(SelectObject(hdc, bitmap), nullptr);
    // Putting the stock bitmap back frees the other one, which is why the second context accepts
    // it on the next line.
    EXPECT_EQ(SelectObject(first, stock), bitmap);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // The second context still holds the bitmap, so both contexts must go before the delete below
    // can succeed.
    DeleteDC(first);
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// Painting one list row the way the program does, creating and deleting
// every object it uses.
void paint_row(HDC hdc, int top)
{
    // A row is 28 pixels high and 185 wide, wider than the 176 pixel screen, so its right end is
    // clipped.
    HBRUSH brush = CreateSolidBrush(RGB(214, 227, 206));
    RECT row { 0, top, 185, top + 28 };
    FillRect(hdc, &row, brush);
    DeleteObject(brush);

    HDC icons = CreateCompatibleDC(hdc);
    HBITMAP bell = CreateCompatibleBitmap(hdc, 18, 15);
    HGDIOBJ old_bitmap = SelectObject(icons, bell);
    BITMAP bm;
    GetObjectW(bell, sizeof bm, &bm);

    HFONT bold = make_font(13, FW_BOLD);
    HGDIOBJ old_font = SelectObject(hdc, bold);
    SetBkMode(hdc, TRANSPARENT);
    RECT upper { 3, top, 165, top + 14 };
    DrawTextW(hdc, u"Rent [Paid]", -1, &upper, DT_SINGLELINE | DT_VCENTER);
    // The picture ends 3 pixels short of 165: with a width of 18 it starts at 165 - 18 - 3 = 144
    // and covers up to 162.
    TransparentImage(hdc, 165 - bm.bmWidth - 3, top + 1, bm.bmWidth, bm.bmHeight, icons, 0, 0, bm.bmWidth,
        bm.bmHeight, RGB(255, 255, 255));
    // This has to happen before the second font is selected. Otherwise old_font would then hold
    // the bold font, the last restore would put it back, and deleting it would fail and leave one
    // object behind for each row.
    SelectObject(hdc, old_font);

    HFONT normal = make_font(12);
    old_font = SelectObject(hdc, normal);
    RECT lower { 5, top + 14, 165, top + 28 };
    DrawTextW(hdc, u"1/5/2027 9:00 AM", -1, &lower, DT_SINGLELINE | DT_VCENTER);
    DrawTextW(hdc, u"$12.00", -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    // The separator lies on the last pixel line of the row, top + 27.
    POINT line[] = { { 0, top + 27 }, { 165, top + 27 } };
    Polyline(hdc, line, 2);

    // Pen, font and bitmap all leave their contexts before the deletes, which would be refused for
    // anything still selected.
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_font);
    SelectObject(icons, old_bitmap);
    DeleteObject(pen);
    DeleteObject(normal);
    DeleteObject(bold);
    DeleteDC(icons);
    DeleteObject(bell);
}

TEST_F(GdiObjects, PaintingARowAThousandTimesLeavesTheCountUnchanged)
{
    int before = Gdi::live_object_count();
    // The rows start at 0, 28 and so on up to 140, so the lowest ends at 168 and all fit the 220
    // pixel height. Even one object left behind per row would raise the count by 1000.
    for (int i = 0; i < 1000; ++i)
        paint_row(hdc, (i % 6) * 28);
    EXPECT_EQ(Gdi::live_object_count(), before);
}

TEST_F(GdiObjects, EveryKindOfObjectCountsUntilDeleted)
{
    int before = Gdi::live_object_count();
    HGDIOBJ objects[] = {
        CreateSolidBrush(0),
        CreatePen(PS_DASH, 1, 0),
        make_font(-10),
        CreateCompatibleBitmap(hdc, 2, 2),
        CreateBitmap(8, 8, 1, 1, nullptr),
        CreateRectRgn(0, 0, 5, 5),
    };
    HDC mem = CreateCompatibleDC(hdc);
    // Six objects and the memory context, which counts as well.
    EXPECT_EQ(Gdi::live_object_count(), before + 7);
    // A forgotten DeleteObject shows up in the count.
    for (size_t i = 1; i < std::size(objects); ++i)
        EXPECT_TRUE(DeleteObject(objects[i]));
    DeleteDC(mem);
    EXPECT_EQ(Gdi::live_object_count(), before + 1);
    DeleteObject(objects[0]);
    EXPECT_EQ(Gdi::live_object_count(), before);
}

TEST_F(GdiObjects, StockObjectsAreNotCountedAndSurviveDeleteObject)
{
    int before = Gdi::live_object_count();
    for (int index : { WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
             WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT }) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        // Deleting a stock object reports success but does nothing, so code that deletes every
        // brush it was given needs no special case.
        EXPECT_TRUE(DeleteObject(stock)) << index;
        EXPECT_EQ(GetStockObject(index), stock);
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(Gdi::live_object_count(), before);

    LOGBRUSH lb {};
    ASSERT_EQ(GetObjectW(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    RECT r { 0, 0, 4, 4 };
    // The loop above has already passed this brush to DeleteObject, so painting with it shows that
    // it still works.
    FillRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(at(3, 3), RGB(0, 0, 0));
}

TEST_F(GdiObjects, PermanentBrushesBehaveLikeStockObjects)
{
    int before = Gdi::live_object_count();
    HBRUSH brush = static_cast<HBRUSH>(Gdi::create_permanent_brush(RGB(10, 20, 30)));
    EXPECT_EQ(Gdi::live_object_count(), before);
    // Success is reported, yet the fill below still works with the same handle. The brush also
    // stays out of the live count, so a count comparison will not notice it.
    EXPECT_TRUE(DeleteObject(brush));
    RECT r { 0, 0, 2, 2 };
    EXPECT_EQ(FillRect(hdc, &r, brush), 1);
    EXPECT_EQ(at(1, 1), RGB(10, 20, 30));
}

TEST_F(GdiObjects, FillRectTakesSystemColourIndexesOnceTheyCanBeResolved)
{
    RECT r { 0, 0, 3, 3 };
    constexpr int color_window = 5;
    // FillRect accepts a system colour index plus one in place of a brush handle, here 5 + 1 = 6.
    // The one is added so that index 0 does not look like a null handle.
    HBRUSH index_brush = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(color_window + 1));
    Gdi::set_system_color_resolver(nullptr);
    // With no resolver the index cannot become a colour, and the fill fails instead of picking a
    // default.
    EXPECT_EQ(FillRect(hdc, &r, index_brush), 0);
    // Other indexes get a different colour, so passing on 6 without taking the one off again would
    // paint RGB(9, 9, 9) and fail the check.
    Gdi::set_system_color_resolver(
        [](int index) -> uint32_t { return index == color_window ? RGB(1, 2, 3) : RGB(9, 9, 9); });
    EXPECT_EQ(FillRect(hdc, &r, index_brush), 1);
    EXPECT_EQ(at(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(at(3, 3), RGB(255, 255, 255));
    // The resolver is not tied to this context and would otherwise stay set for later tests.
    Gdi::set_system_color_resolver(nullptr);
}

TEST_F(GdiObjects, GetObjectDescribesBitmapsFontsPensAndBrushes)
{
    HBITMAP compatible = CreateCompatibleBitmap(hdc, 18, 15);
    BITMAP bm {};
    ASSERT_EQ(GetObjectW(compatible, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 18);
    EXPECT_EQ(bm.bmHeight, 15);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(hdc, BITSPIXEL));
    EXPECT_EQ(bm.bmWidthBytes, 54); // 18 x 24 bits, rows padded to 16 bits
    // Too small a buffer fails; no buffer asks for the size.
    EXPECT_EQ(GetObjectW(compatible, sizeof bm - 1, &bm), 0);
    EXPECT_EQ(GetObjectW(compatible, 0, nullptr), (int)sizeof(BITMAP));
    DeleteObject(compatible);

    HBITMAP mono = CreateBitmap(35, 16, 1, 1, nullptr);
    ASSERT_EQ(GetObjectW(mono, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // 35 pixels of one bit need 5 bytes, padded to an even 6.
    EXPECT_EQ(bm.bmWidthBytes, 6);
    DeleteObject(mono);

    LOGFONTW in {};
    in.lfHeight = -14;
    in.lfWeight = FW_SEMIBOLD;
    in.lfItalic = 1;
    std::u16string face = u"Nonexistent Face";
    // copy writes no terminator; the zeroed structure supplies it. The name must stay shorter than
    // the face name array for that to hold.
    face.copy(in.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&in);
    LOGFONTW out {};
    ASSERT_EQ(GetObjectW(font, sizeof out, &out), (int)sizeof out);
    EXPECT_EQ(out.lfHeight, -14);
    EXPECT_EQ(out.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(out.lfItalic, 1);
    // The description repeats the face that was asked for, even when no such font exists to draw
    // with.
    EXPECT_EQ(std::u16string(out.lfFaceName), face);
    DeleteObject(font);

    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    LOGPEN lp {};
    ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(pen);

    // The system font reports its pixel height and the device's face.
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof out, &out), (int)sizeof out);
    EXPECT_LT(out.lfHeight, 0);
    std::string family = Gdi::default_font_family();
    // The name is widened one char at a time, which is right only for a plain ASCII family name.
    EXPECT_EQ(std::u16string(out.lfFaceName), std::u16string(family.begin(), family.end()));
}

TEST_F(GdiObjects, DeviceCapsFollowTheScreenProfile)
{
    struct Case {
        int index;
        int expected;
    } const cases[] = { { LOGPIXELSX, 96 }, { LOGPIXELSY, 96 }, { HORZRES, 176 }, { VERTRES, 220 },
        { BITSPIXEL, 24 }, { PLANES, 1 }, { NUMCOLORS, -1 } };
    for (auto const& c : cases)
        EXPECT_EQ(GetDeviceCaps(hdc, c.index), c.expected) << c.index;

    // A null context means compatible with the screen, so the memory context reports the screen's
    // dpi.
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 96);
    DeleteDC(mem);

    // The profile changes while hdc is alive, and the checks below show that caps are looked up at
    // the time of the call, not fixed when the context was made. The surface itself keeps its old
    // size.
    Gdi::set_screen_dpi(131);
    Gdi::set_screen_size(240, 320);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 131);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 240);
    // The system font grows with the dpi.
    LOGFONTW lf {};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // Integer division drops the fraction towards zero: -(9 * 131) is -1179, and over 72 that
    // gives -16. At 96 dpi it would be -12.
    EXPECT_EQ(lf.lfHeight, -(9 * 131) / 72);
    Gdi::set_screen_dpi(96);
    Gdi::set_screen_size(176, 220);
}

TEST_F(GdiObjects, BadHandlesGetTheDocumentedFailures)
{
    // Both values are made up and must not match a live handle. The brush and pen below are real,
    // so each call has one bad argument and its failure can be put down to that.
    HDC bad_dc = reinterpret_cast<HDC>(0x1234);
    HGDIOBJ bad = reinterpret_cast<HGDIOBJ>(0x5678);
    RECT r { 0, 0, 10, 10 };
    SIZE size;
    TEXTMETRICW tm;
    HBRUSH brush = CreateSolidBrush(0);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);

    EXPECT_EQ(GetDeviceCaps(bad_dc, LOGPIXELSY), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
    EXPECT_EQ(CreateCompatibleDC(bad_dc), nullptr);
    EXPECT_FALSE(DeleteDC(bad_dc));
    EXPECT_FALSE(DeleteDC(hdc)); // a window's context goes back with ReleaseDC
    EXPECT_EQ(SelectObject(hdc, bad), nullptr);
    EXPECT_EQ(SelectObject(bad_dc, brush), nullptr);
    EXPECT_FALSE(DeleteObject(bad));
    EXPECT_FALSE(DeleteObject(nullptr));
    // A device context is not an object for DeleteObject, even though the handle is live.
    EXPECT_FALSE(DeleteObject(hdc));
    EXPECT_EQ(GetObjectW(bad, sizeof tm, &tm), 0);
    EXPECT_EQ(GetObjectType(bad), 0u);
    EXPECT_EQ(FillRect(hdc, &r, (HBRUSH)bad), 0);
    // The handle is valid here but of the wrong kind, which fails just like an unknown one.
    EXPECT_EQ(FillRect(hdc, &r, (HBRUSH)pen), 0);
    EXPECT_EQ(FillRect(bad_dc, &r, brush), 0);
    EXPECT_EQ(FillRect(hdc, nullptr, brush), 0);
    EXPECT_FALSE(Rectangle(bad_dc, 0, 0, 5, 5));
    EXPECT_FALSE(Polyline(hdc, nullptr, 2));
    POINT one[] = { { 1, 1 } };
    // A line needs at least two points.
    EXPECT_FALSE(Polyline(hdc, one, 1));
    EXPECT_FALSE(LineTo(bad_dc, 1, 1));
    EXPECT_EQ(DrawTextW(bad_dc, u"x", -1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(hdc, u"x", -1, nullptr, 0), 0);
    EXPECT_FALSE(ExtTextOutW(bad_dc, 0, 0, 0, nullptr, u"x", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32W(bad_dc, u"x", 1, &size));
    // A length of -1 means zero-terminated to DrawTextW, but is refused here.
    EXPECT_FALSE(GetTextExtentPoint32W(hdc, u"x", -1, &size));
    EXPECT_FALSE(GetTextMetricsW(bad_dc, &tm));
    EXPECT_EQ(SetTextColor(bad_dc, 0), CLR_INVALID);
    EXPECT_EQ(GetBkColor(bad_dc), CLR_INVALID);
    EXPECT_EQ(SetBkMode(bad_dc, TRANSPARENT), 0);
    // The context is good and the mode is not, so the same zero result covers a bad value as well.
    EXPECT_EQ(SetBkMode(hdc, 7), 0);
    EXPECT_EQ(GetPixel(bad_dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(bad_dc, 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(hdc, 0, 0, 5, 5, bad_dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(bad_dc, 0, 0, 5, 5, hdc, 0, 0, SRCCOPY));
    EXPECT_FALSE(TransparentImage(hdc, 0, 0, 5, 5, pen, 0, 0, 5, 5, 0));
    EXPECT_FALSE(TransparentImage(hdc, 0, 0, 5, 5, bad, 0, 0, 5, 5, 0));
    EXPECT_EQ(SelectClipRgn(hdc, (HRGN)bad), ERROR);
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(hdc, -1, 5), nullptr);
    EXPECT_EQ(CreateBitmap(5, 5, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(5, 5, 1, 3, nullptr), nullptr);
    // At one bit per pixel this would take only 12500 * 5 = 62500 bytes, so it is the width itself
    // that is refused and not the memory needed.
    EXPECT_EQ(CreateBitmap(100000, 5, 1, 1, nullptr), nullptr);
    // Sizes that would take gigabytes are refused, not attempted.
    EXPECT_EQ(CreateCompatibleBitmap(hdc, 16000, 16000), nullptr);
    // Nothing was drawn by any failing call.
    EXPECT_EQ(count_not(RGB(255, 255, 255), { 0, 0, width, height }), 0);

    DeleteObject(brush);
    DeleteObject(pen);
}

}
