// Fonts and text: the height rules of CreateFontIndirectW, measurement that
// agrees with what is drawn, and DrawTextW's alignment, line breaking,
// ellipsis and prefix handling.
#include "GdiFixture.h"

#include <string>
#include <thread>

namespace {

constexpr COLORREF white = RGB(255, 255, 255);

class GdiText : public GdiScreen {
protected:
    void TearDown() override
    {
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        for (HFONT f : fonts)
            EXPECT_TRUE(DeleteObject(f));
        GdiScreen::TearDown();
    }

    void use_font(LONG height, LONG weight = FW_NORMAL)
    {
        HFONT f = make_font(height, weight);
        ASSERT_NE(f, nullptr);
        fonts.push_back(f);
        SelectObject(hdc, f);
    }

    TEXTMETRICW metrics()
    {
        TEXTMETRICW tm {};
        EXPECT_TRUE(GetTextMetricsW(hdc, &tm));
        return tm;
    }

    SIZE extent(std::u16string const& s)
    {
        SIZE size {};
        EXPECT_TRUE(GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size));
        return size;
    }

    RECT calc(std::u16string const& s, RECT r, UINT format)
    {
        DrawTextW(hdc, s.c_str(), -1, &r, format | DT_CALCRECT);
        return r;
    }

    std::vector<HFONT> fonts;
};

TEST_F(GdiText, FontHeightsFollowTheSignOfLfHeight)
{
    // Negative: the character (em) height, so the cell is taller by the
    // internal leading. Positive: the cell height itself.
    struct Case {
        LONG height;
        LONG weight;
    } const cases[] = { { -10, FW_SEMIBOLD }, { -14, FW_SEMIBOLD }, { 12, FW_NORMAL }, { 13, FW_BOLD },
        { -10, FW_NORMAL }, { 13, FW_NORMAL } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.height);
        use_font(c.height, c.weight);
        TEXTMETRICW tm = metrics();
        if (c.height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
            EXPECT_GT(tm.tmInternalLeading, 0);
        } else {
            EXPECT_EQ(tm.tmHeight, c.height);
        }
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmWeight, c.weight);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // A string's extent is one cell high.
        EXPECT_EQ(extent(u"Hg").cy, tm.tmHeight);
    }
}

TEST_F(GdiText, AWildHeightIsCappedNotAttempted)
{
    use_font(-1000000);
    TEXTMETRICW tm = metrics();
    EXPECT_GT(tm.tmHeight, 100);
    EXPECT_LT(tm.tmHeight, 4000);
    RECT r { 0, 0, 100, 100 };
    EXPECT_GT(DrawTextW(hdc, u"W", -1, &r, 0), 0);
}

TEST_F(GdiText, LargerAndBolderFontsMeasureWider)
{
    std::u16string const text = u"Electricity bill";
    use_font(-10);
    LONG small = extent(text).cx;
    use_font(-14);
    LONG large = extent(text).cx;
    use_font(-14, FW_BOLD);
    LONG bold = extent(text).cx;
    EXPECT_GT(large, small);
    EXPECT_GT(bold, large);
    // Width adds up roughly by parts; an empty string has none.
    EXPECT_EQ(extent(u"").cx, 0);
    EXPECT_NEAR(extent(u"Electricity").cx + extent(u" bill").cx, bold, 1);
}

TEST_F(GdiText, AnEmptyOrUnknownFaceGetsTheDefaultFamily)
{
    use_font(-14);
    LONG default_width = extent(u"Hello world").cx;
    WCHAR face[LF_FACESIZE] {};
    GetTextFaceW(hdc, LF_FACESIZE, face);
    std::string family = Gdi::default_font_family();
    EXPECT_EQ(std::u16string(face), std::u16string(family.begin(), family.end()));

    // Faces the device does not have, including ones the host may have:
    // the device draws only with its own font.
    for (std::u16string name : { u"No Such Font", u"DejaVu Sans", u"Sans", u"Liberation Serif" }) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        LOGFONTW lf {};
        lf.lfHeight = -14;
        name.copy(lf.lfFaceName, name.size());
        HFONT named = CreateFontIndirectW(&lf);
        fonts.push_back(named);
        SelectObject(hdc, named);
        EXPECT_EQ(extent(u"Hello world").cx, default_width);
        GetTextFaceW(hdc, LF_FACESIZE, face);
        EXPECT_EQ(std::u16string(face), std::u16string(family.begin(), family.end()));
    }
}

TEST_F(GdiText, CalcRectMatchesTheExtentAndTheDrawnInk)
{
    use_font(13, FW_BOLD);
    std::u16string const text = u"Water [Paid]";
    RECT r { 3, 10, 165, 24 };
    RECT c = calc(text, r, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(c.left, 3);
    EXPECT_EQ(c.top, 10);
    EXPECT_EQ(c.right - c.left, extent(text).cx);
    EXPECT_EQ(c.bottom - c.top, metrics().tmHeight);

    SetBkMode(hdc, TRANSPARENT);
    int result = DrawTextW(hdc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
    // With DT_VCENTER the result runs from the rectangle's top to the
    // text's bottom: a 13-pixel cell centred in 14 pixels starts at the top.
    EXPECT_EQ(result, 13);
    RECT ink = ink_bounds(white);
    EXPECT_GE(ink.left, c.left);
    EXPECT_LE(ink.right, c.right + 1);
    EXPECT_GE(ink.top, c.top);
    EXPECT_LE(ink.bottom, c.bottom);
    // The ink fills most of the measured width: the measure is not loose.
    EXPECT_GE(ink.right - ink.left, (c.right - c.left) - 3);
    // Black text is antialiased but reaches full black on its stems.
    EXPECT_LT(count_not(RGB(0, 0, 0), ink), (ink.right - ink.left) * (ink.bottom - ink.top));
}

TEST_F(GdiText, HorizontalAndVerticalAlignment)
{
    use_font(12);
    std::u16string const text = u"$1,234.56";
    LONG w = extent(text).cx;
    LONG h = metrics().tmHeight;
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(0, 0, 255));
    // An opaque background paints exactly the text's cell, so its ink
    // shows where the line was placed.
    struct Case {
        char const* name;
        UINT format;
        RECT expected;
    } const cases[] = {
        { "left top", DT_SINGLELINE, { 10, 20, 10 + w, 20 + h } },
        { "right", DT_SINGLELINE | DT_RIGHT, { 150 - w, 20, 150, 20 + h } },
        { "center", DT_SINGLELINE | DT_CENTER, { 10 + (140 - w) / 2, 20, 10 + (140 - w) / 2 + w, 20 + h } },
        { "vcenter", DT_SINGLELINE | DT_VCENTER, { 10, 20 + (40 - h) / 2, 10 + w, 20 + (40 - h) / 2 + h } },
        { "bottom", DT_SINGLELINE | DT_BOTTOM, { 10, 60 - h, 10 + w, 60 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        clear(white);
        RECT r { 10, 20, 150, 60 };
        DrawTextW(hdc, text.c_str(), -1, &r, c.format);
        RECT ink = ink_bounds(white);
        EXPECT_EQ(ink.left, c.expected.left);
        EXPECT_EQ(ink.top, c.expected.top);
        EXPECT_EQ(ink.right, c.expected.right);
        EXPECT_EQ(ink.bottom, c.expected.bottom);
    }
}

TEST_F(GdiText, WordBreakAndLineFeeds)
{
    use_font(12);
    LONG h = metrics().tmHeight;
    std::u16string const text = u"Pay the gas bill before the end of the month";
    LONG width = extent(u"Pay the gas bill").cx + 2;

    RECT wrapped = calc(text, { 0, 0, width, 0 }, DT_WORDBREAK);
    int lines = (wrapped.bottom - wrapped.top) / h;
    EXPECT_EQ((wrapped.bottom - wrapped.top) % h, 0);
    EXPECT_GE(lines, 3);
    EXPECT_LE(wrapped.right - wrapped.left, width);
    EXPECT_EQ(wrapped.right - wrapped.left, extent(u"Pay the gas bill").cx); // the first line is the widest

    // Every drawn line stays inside the width it was wrapped to.
    SetBkMode(hdc, TRANSPARENT);
    RECT r { 0, 0, width, 200 };
    int result = DrawTextW(hdc, text.c_str(), -1, &r, DT_WORDBREAK);
    EXPECT_EQ(result, lines * h);
    RECT ink = ink_bounds(white);
    EXPECT_LE(ink.right, width + 1);
    EXPECT_LE(ink.bottom, lines * h);

    // Line feeds break lines with or without DT_WORDBREAK, but not a single line.
    EXPECT_EQ(calc(u"one\ntwo\r\nthree", { 0, 0, 170, 0 }, 0).bottom, 3 * h);
    EXPECT_EQ(calc(u"one\n\ntwo", { 0, 0, 170, 0 }, DT_WORDBREAK).bottom, 3 * h);
    EXPECT_EQ(calc(u"one\ntwo", { 0, 0, 170, 0 }, DT_SINGLELINE).bottom, h);
    EXPECT_EQ(calc(u"one\ntwo", { 0, 0, 170, 0 }, DT_SINGLELINE).right, extent(u"onetwo").cx);

    // A word wider than the rectangle stands alone and widens the result.
    LONG long_word = extent(u"Extraordinarily").cx;
    LONG narrow = std::max(extent(u"long").cx, extent(u"word").cx) + 2;
    ASSERT_LT(narrow, extent(u"long word").cx);
    RECT overflow = calc(u"an Extraordinarily long word", { 0, 0, narrow, 0 }, DT_WORDBREAK);
    EXPECT_EQ(overflow.right, long_word);
    EXPECT_EQ(overflow.bottom, 4 * h);
}

TEST_F(GdiText, EndEllipsisCutsTextToTheRectangle)
{
    use_font(12);
    std::u16string const text = u"A very long title that cannot fit";
    RECT r { 5, 5, 80, 20 };
    RECT plain = calc(text, r, DT_SINGLELINE);
    EXPECT_GT(plain.right, r.right);
    RECT cut = calc(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(cut.right, r.right);
    EXPECT_GT(cut.right, r.right - extent(u"W...").cx);

    SetBkMode(hdc, TRANSPARENT);
    DrawTextW(hdc, text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    RECT ink = ink_bounds(white);
    EXPECT_LE(ink.right, r.right + 1);

    // Text that fits is left alone.
    RECT fits = calc(u"Short", r, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(fits.right - fits.left, extent(u"Short").cx);
}

TEST_F(GdiText, DrawingIsClippedToTheRectangleUnlessNoClip)
{
    use_font(-14);
    SetBkMode(hdc, TRANSPARENT);
    RECT r { 10, 10, 30, 30 };
    DrawTextW(hdc, u"Wide text here", -1, &r, DT_SINGLELINE);
    RECT ink = ink_bounds(white);
    EXPECT_LE(ink.right, 30);
    clear(white);
    DrawTextW(hdc, u"Wide text here", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink_bounds(white).right, 30);
}

TEST_F(GdiText, TextStaysInsideTheWindow)
{
    HDC window = make_dc(20, 30, { 20, 30, 60, 45 });
    HFONT font = make_font(-14, FW_BOLD);
    HGDIOBJ old = SelectObject(window, font);
    RECT r { -10, -10, 150, 40 };
    DrawTextW(window, u"Long text across the window", -1, &r, DT_SINGLELINE | DT_VCENTER);
    ExtTextOutW(window, -5, 0, 0, nullptr, u"More text", 9, nullptr);
    RECT ink = ink_bounds(white);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 45);
    EXPECT_GT(count_not(white, { 20, 30, 60, 45 }), 0);
    SelectObject(window, old);
    DeleteObject(font);
    Gdi::destroy_surface_dc(window);
}

TEST_F(GdiText, AmpersandMarksTheNextCharacterUnlessNoPrefix)
{
    use_font(12);
    RECT r { 0, 0, 170, 20 };
    EXPECT_EQ(calc(u"&File", r, DT_SINGLELINE).right, extent(u"File").cx);
    EXPECT_EQ(calc(u"&File", r, DT_SINGLELINE | DT_NOPREFIX).right, extent(u"&File").cx);
    EXPECT_EQ(calc(u"Salt && Pepper", r, DT_SINGLELINE).right, extent(u"Salt & Pepper").cx);

    // The marked character is underlined: more ink below the baseline.
    SetBkMode(hdc, TRANSPARENT);
    DrawTextW(hdc, u"&File", -1, &r, DT_SINGLELINE);
    int marked = count_not(white, { 0, 0, 170, 20 });
    clear(white);
    DrawTextW(hdc, u"File", -1, &r, DT_SINGLELINE);
    EXPECT_GT(marked, count_not(white, { 0, 0, 170, 20 }));
}

TEST_F(GdiText, ExtTextOutOpaqueAndClipped)
{
    use_font(12);
    SetBkColor(hdc, RGB(0, 255, 0));
    RECT box { 20, 20, 60, 40 };
    ASSERT_TRUE(ExtTextOutW(hdc, 22, 22, ETO_OPAQUE | ETO_CLIPPED, &box, u"Clipped text", 12, nullptr));
    // The rectangle is filled, nothing spills out of it.
    RECT ink = ink_bounds(white);
    EXPECT_EQ(ink.left, 20);
    EXPECT_EQ(ink.top, 20);
    EXPECT_EQ(ink.right, 60);
    EXPECT_EQ(ink.bottom, 40);
    EXPECT_EQ(at(20, 20), RGB(0, 255, 0));

    // Opaque mode without a rectangle fills the text's cell.
    clear(white);
    SIZE size = extent(u"Hi");
    ASSERT_TRUE(ExtTextOutW(hdc, 5, 6, 0, nullptr, u"Hi", 2, nullptr));
    ink = ink_bounds(white);
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 6);
    EXPECT_EQ(ink.right, 5 + size.cx);
    EXPECT_EQ(ink.bottom, 6 + size.cy);

    // Baseline and right alignment move the cell.
    clear(white);
    SetTextAlign(hdc, TA_RIGHT | TA_BASELINE);
    ExtTextOutW(hdc, 100, 50, 0, nullptr, u"Hi", 2, nullptr);
    ink = ink_bounds(white);
    EXPECT_EQ(ink.right, 100);
    EXPECT_EQ(ink.top, 50 - metrics().tmAscent);
    EXPECT_EQ(SetTextAlign(hdc, TA_LEFT | TA_TOP), (UINT)(TA_RIGHT | TA_BASELINE));
}

TEST_F(GdiText, TextExtentExPointFitsAndAccumulates)
{
    use_font(12);
    std::u16string const text = u"12/20/2026";
    SIZE whole = extent(text);
    std::vector<int> extents(text.size());
    int fit = -1;
    SIZE size {};
    ASSERT_TRUE(GetTextExtentExPointW(
        hdc, text.c_str(), (int)text.size(), whole.cx / 2, &fit, extents.data(), &size));
    EXPECT_EQ(size.cx, whole.cx);
    EXPECT_EQ(extents.back(), whole.cx);
    for (size_t i = 1; i < extents.size(); ++i)
        EXPECT_GT(extents[i], extents[i - 1]);
    ASSERT_GT(fit, 0);
    EXPECT_LE(extents[fit - 1], whole.cx / 2);
    EXPECT_GT(extents[fit], whole.cx / 2);
}

TEST_F(GdiText, ColoursAndModesReturnWhatTheyReplace)
{
    EXPECT_EQ(SetTextColor(hdc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(hdc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(hdc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(hdc), RGB(4, 5, 6));
    EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(hdc), TRANSPARENT);

    // Coloured text draws in its colour and leaves the background alone in
    // transparent mode.
    use_font(-14, FW_BOLD);
    clear(RGB(214, 227, 206));
    SetTextColor(hdc, RGB(200, 0, 0));
    RECT r { 0, 0, 100, 20 };
    DrawTextW(hdc, u"IIII", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(at(99, 19), RGB(214, 227, 206));
    bool found_text_colour = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            found_text_colour |= at(x, y) == RGB(200, 0, 0);
    EXPECT_TRUE(found_text_colour);
}

// Two devices in one process each paint on their own GUI thread; fonts are
// realised per thread, so they neither share Pango state nor disturb each
// other's results.
TEST(GdiThreads, TwoThreadsDrawTheSameTextTheSameWay)
{
    auto paint = [](std::vector<uint32_t>& pixels) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 30);
        HDC dc = static_cast<HDC>(Gdi::create_surface_dc(surface, 0, 0, { 0, 0, 100, 30 }));
        for (int i = 0; i < 50; ++i) {
            HFONT font = make_font(-14, i % 2 ? FW_BOLD : FW_NORMAL);
            HGDIOBJ old = SelectObject(dc, font);
            RECT r { 0, 0, 100, 30 };
            fill(dc, r, RGB(255, 255, 255));
            DrawTextW(dc, u"Gas & water", -1, &r, DT_SINGLELINE | DT_VCENTER);
            SelectObject(dc, old);
            DeleteObject(font);
        }
        cairo_surface_flush(surface);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        pixels.assign(data, data + 100 * 30);
        Gdi::destroy_surface_dc(dc);
        cairo_surface_destroy(surface);
    };
    std::vector<uint32_t> a, b, here;
    std::thread first(paint, std::ref(a));
    std::thread second(paint, std::ref(b));
    first.join();
    second.join();
    paint(here);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, here);
}

}
