// The rows show the user's texts as typed: an "&" in a title is drawn as it
// stands, never as the prefix of an underlined letter.
#include "ProgramScenario.h"

#include <gdi/TextObserver.h>

#include <algorithm>

namespace {

struct RowText : ProgramScenario {
    // Every text the GUI thread lays out while the main list repaints.
    std::vector<std::u16string> drawnTexts()
    {
        std::vector<std::u16string> texts;
        device().on_gui([&] {
            Gdi::set_text_observer([&](Gdi::DrawnText const& drawn) { texts.push_back(drawn.text); });
            InvalidateRect(mainList(), nullptr, TRUE);
            UpdateWindow(mainList());
            Gdi::set_text_observer({});
        });
        return texts;
    }
    static bool contains(std::vector<std::u16string> const& texts, std::u16string const& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(RowText, AmpersandsInTitlesAreDrawnAsTyped)
{
    struct Case {
        char16_t const* title;
        LONG paid;
        char16_t const* drawn;
    } const cases[] = {
        { u"AT&T", 0, u"AT&T" },
        { u"R&&D", 0, u"R&&D" },
        { u"Tom & Jerry", 1, u"Tom & Jerry [Paid]" },
        { u"&", 0, u"&" },
    };
    std::vector<DueRecord> dues;
    WORD day = 1;
    for (Case const& c : cases)
        dues.push_back(due(c.title, at(2005, 5, day++), 5.0, c.paid));
    seed(dues);
    start();

    auto texts = drawnTexts();
    auto stored = storedDues();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(narrow(cases[i].title));
        EXPECT_TRUE(contains(texts, cases[i].drawn));
        EXPECT_EQ(rowTitles()[i], cases[i].title);
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
            [&](DueRecord const& d) { return std::u16string(d.title) == cases[i].title; }));
    }
    EXPECT_FALSE(contains(texts, u"ATT")) << "the & was taken as a prefix";
    EXPECT_FALSE(contains(texts, u"R&D"));
}

}
