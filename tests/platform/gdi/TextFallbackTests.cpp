// Text in scripts the default face lacks: drawn with real glyphs from the
// fallback faces, measured as drawn, right-to-left runs kept in order inside
// a left-to-right line, and ideographic text broken between characters.
#include "GdiFixture.h"

#include <gdi/TextObserver.h>

#include <string>

namespace {

constexpr COLORREF white = RGB(255, 255, 255);

class GdiFallback : public GdiScreen {
protected:
    void SetUp() override
    {
        GdiScreen::SetUp();
        font = make_font(-11);
        SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
        Gdi::set_text_observer([this](Gdi::DrawnText const& drawn) { this->drawn.push_back(drawn); });
    }
    void TearDown() override
    {
        Gdi::set_text_observer({});
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        GdiScreen::TearDown();
    }

    SIZE extent(std::u16string const& s)
    {
        SIZE size {};
        EXPECT_TRUE(GetTextExtentPoint32W(hdc, s.c_str(), int(s.size()), &size));
        return size;
    }
    Gdi::DrawnText draw(std::u16string const& s, RECT r = { 0, 0, width, 30 }, UINT format = DT_SINGLELINE)
    {
        drawn.clear();
        DrawTextW(hdc, s.c_str(), -1, &r, format);
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? Gdi::DrawnText {} : drawn.back();
    }

    HFONT font {};
    std::vector<Gdi::DrawnText> drawn;
};

TEST_F(GdiFallback, EveryTypedScriptHasGlyphs)
{
    struct Case {
        char const* name;
        std::u16string text;
    };
    Case const cases[] = {
        { "Japanese", u"5月 午前 午後 カタカナ" },
        { "Chinese", u"电费账单" },
        { "Korean", u"전기 요금" },
        { "Hebrew", u"חשבון חשמל" },
        { "Arabic", u"فاتورة الكهرباء" },
        { "Greek and Cyrillic", u"Λογαριασμός Счёт" },
        { "emoji", u"Rent \U0001F3E0\U0001F4B0" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        clear(white);
        Gdi::DrawnText d = draw(c.text);
        EXPECT_EQ(d.missing_glyphs, 0);
        // Drawn and measured alike: the ink lies within the measured width.
        RECT ink = ink_bounds(white);
        EXPECT_GT(ink.right - ink.left, 0);
        EXPECT_LE(ink.right, extent(c.text).cx + 2);
        EXPECT_GE(ink.right - ink.left, extent(c.text).cx - 6);
    }
    // A private-use character no face has is seen as missing.
    EXPECT_EQ(draw(u"a\U0010FFFDb").missing_glyphs, 1);
}

TEST_F(GdiFallback, WidthsFollowTheGlyphsDrawn)
{
    // Ideographs are about one em wide, much wider than Latin letters.
    LONG one = extent(u"月").cx;
    EXPECT_GE(one, 9);
    EXPECT_NEAR(extent(u"月月月月").cx, 4 * one, 1);
    EXPECT_GT(one, extent(u"i").cx * 2);

    // Cumulative extents run in reading order, also through a
    // right-to-left run, and end at the whole width.
    std::u16string mixed = u"ab שלום cd";
    std::vector<int> ext(mixed.size());
    SIZE size {};
    ASSERT_TRUE(GetTextExtentExPointW(hdc, mixed.c_str(), int(mixed.size()), 0, nullptr, ext.data(), &size));
    for (size_t i = 1; i < ext.size(); ++i)
        EXPECT_GT(ext[i], ext[i - 1]) << i;
    EXPECT_EQ(ext.back(), size.cx);
}

TEST_F(GdiFallback, AHebrewTitleKeepsItsOrderInALeftAlignedField)
{
    // The Hebrew word alone, then followed by Latin text: in a left-to-right
    // line the Hebrew stays at the left edge, drawn exactly as alone, and the
    // Latin word follows on its right. (A right-to-left line would put
    // "Power" first.)
    std::u16string hebrew = u"חשמל";
    draw(hebrew);
    RECT alone = ink_bounds(white);
    std::vector<COLORREF> pixels;
    for (int y = alone.top; y < alone.bottom; ++y)
        for (int x = alone.left; x < alone.right; ++x)
            pixels.push_back(at(x, y));

    clear(white);
    draw(hebrew + u" Power");
    size_t i = 0;
    for (int y = alone.top; y < alone.bottom; ++y)
        for (int x = alone.left; x < alone.right; ++x)
            ASSERT_EQ(at(x, y), pixels[i++]) << x << "," << y;
    RECT all = ink_bounds(white);
    EXPECT_EQ(all.left, alone.left);
    EXPECT_GT(all.right, alone.right + extent(u"Power").cx - 2);

    // An end ellipsis cuts the text in reading order: the Hebrew stays.
    Gdi::DrawnText cut = draw(hebrew + u" Power bill", { 0, 0, extent(hebrew + u" Po").cx + 4, 30 },
        DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_TRUE(cut.ellipsis);
    EXPECT_EQ(cut.text.substr(0, hebrew.size()), hebrew);
}

TEST_F(GdiFallback, IdeographicTextBreaksBetweenCharacters)
{
    // No blanks at all: each line takes as many characters as fit.
    std::u16string text = u"月と年を選んでください";
    LONG one = extent(u"月").cx;
    RECT r { 0, 0, one * 4 + 2, 200 };
    Gdi::DrawnText d = draw(text, r, DT_WORDBREAK);
    EXPECT_FALSE(d.ellipsis);
    EXPECT_LE(d.bounds.right, r.right);
    // Eleven characters at four a line make three lines.
    TEXTMETRICW tm {};
    GetTextMetricsW(hdc, &tm);
    EXPECT_EQ(d.bounds.bottom - d.bounds.top, 3 * tm.tmHeight);
    EXPECT_EQ(d.text, u"月と年を\n選んでく\nださい");

    // Latin words still break at blanks only.
    Gdi::DrawnText latin = draw(u"Choose month", { 0, 0, extent(u"Choose").cx + 2, 200 }, DT_WORDBREAK);
    EXPECT_EQ(latin.text, u"Choose\nmonth");
}

}
