// The layout check: every screen and pop-up of the program, on both screen
// profiles and in every built-in locale, with every text the platform draws
// watched. A finding is a text cut with an ellipsis, wider or taller than
// the rectangle it was drawn in, running past its window, drawn over another
// text of the main list or under the list, or drawn with missing-glyph boxes.
// The 176 x 220 screen must have none in any locale; the findings of the
// others are printed (and written to $VANTREL_LAYOUT_REPORT when set), and
// none may be a missing glyph. $VANTREL_SHOTS names a folder for a
// screenshot of every screen.
#include "DialogScenario.h"

#include <gdi/TextObserver.h>
#include <kernel/Utf.h>
#include <nls/Locale.h>

#include <fstream>
#include <iostream>
#include <set>
#include <tuple>

namespace {

// A drawn text for the report, its line breaks shown as \n.
std::string utf8(std::u16string_view text)
{
    std::string out;
    for (char c : Kernel::utf8_from_utf16(text))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string size_text(Gdi::IntRect r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// What is wrong with one drawn text, if anything.
std::vector<std::string> problems_of(Gdi::DrawnText const& d)
{
    std::vector<std::string> out;
    if (Gdi::is_empty(d.clip))
        return out; // nothing of it can be seen
    if (d.missing_glyphs)
        out.push_back("has " + std::to_string(d.missing_glyphs) + " missing glyph(s)");
    if (d.ellipsis)
        out.push_back("is cut with an ellipsis to fit " + size_text(d.rect));
    int wider = std::max(d.rect.left - d.bounds.left, d.bounds.right - d.rect.right);
    if (wider > 0)
        out.push_back("is " + std::to_string(wider) + " px wider than its " + size_text(d.rect));
    int taller = std::max(d.rect.top - d.bounds.top, d.bounds.bottom - d.rect.bottom);
    if (taller > 0)
        out.push_back("is " + std::to_string(taller) + " px taller than its " + size_text(d.rect));
    int past = std::max(d.clip.left - d.bounds.left, d.bounds.right - d.clip.right);
    if (past > 0)
        out.push_back("runs " + std::to_string(past) + " px past its window");
    return out;
}

struct Run {
    char const* profile;
    std::string locale;
};

std::vector<Run> every_run()
{
    std::vector<Run> runs;
    for (char const* profile : { "176x220", "240x320" })
        for (auto const& locale : Nls::builtin_locale_names())
            runs.push_back({ profile, locale });
    return runs;
}

class LayoutCheck : public DialogScenario, public ::testing::WithParamInterface<Run> {
protected:
    void SetUp() override
    {
        DialogScenario::SetUp();
        if (HasFailure())
            return;
        // Texts a user typed, in several scripts: they must show real glyphs.
        DueRecord phone = due(u"Phone", at(2005, 5, 20, 18, 5), 42.5, 0, 1, 3);
        lstrcpyW(phone.payTo, u"Telco");
        lstrcpyW(phone.notes, u"Mobile");
        DueRecord insurance = due(u"Insurance", at(2005, 5, 14, 11, 0), 80.0, 0, 1);
        seed({ due(u"Rent", at(2005, 5, 1), 500.0, 1), due(u"Water", at(2005, 5, 9, 8, 0), 12.25),
            due(u"電気代", at(2005, 5, 11, 9, 0), 61.0), due(u"חשמל", at(2005, 5, 12, 7, 30), 30.0, 0, 0, 5),
            insurance, phone, due(u"Phone", at(2005, 6, 20, 18, 5), 42.5, 0, 1, 3) });
        startPhone(*Device::screen_profile(GetParam().profile), GetParam().locale);
        device().on_gui(
            [this] { Gdi::set_text_observer([this](Gdi::DrawnText const& d) { m_drawn.push_back(d); }); });
    }
    void TearDown() override
    {
        device().on_gui([] { Gdi::set_text_observer({}); });
        DialogScenario::TearDown();
    }

    // Everything drawn since the last look belongs to this screen.
    void look(std::string const& screen)
    {
        device().wait_for_idle();
        auto drawn = device().on_gui([this] { return std::exchange(m_drawn, {}); });
        for (auto const& d : drawn)
            for (auto const& problem : problems_of(d))
                add(screen + ": \"" + utf8(d.text) + "\" " + problem);
        shot(screen);
    }

    // The main screen painted again at once: no two of its texts may meet
    // (a row's date and amount sit side by side, the totals below the rows).
    void look_at_main_screen()
    {
        look("main screen");
        auto [drawn, totals, list] = device().on_gui([this] {
            HWND main = mainWindow();
            auto repaint = [this](HWND window) {
                InvalidateRect(window, nullptr, TRUE);
                UpdateWindow(window);
                return std::exchange(m_drawn, {});
            };
            auto drawn = repaint(GetDlgItem(main, IDC_DUE_LIST));
            auto totals = repaint(GetDlgItem(main, IDC_UNPAID));
            auto total = repaint(GetDlgItem(main, IDC_TOTAL));
            totals.insert(totals.end(), total.begin(), total.end());
            // Drawn texts are placed on their top-level window's surface.
            RECT r {};
            GetWindowRect(GetDlgItem(main, IDC_DUE_LIST), &r);
            MapWindowPoints(nullptr, main, (LPPOINT)&r, 2);
            return std::tuple { drawn, totals, Gdi::IntRect { r.left, r.top, r.right, r.bottom } };
        });
        EXPECT_GT(drawn.size(), 6u);
        ASSERT_EQ(totals.size(), 2u);
        // A window over a label hides its text, whatever its text says.
        for (auto const& d : totals)
            if (!Gdi::is_empty(Gdi::intersected(d.bounds, list)))
                add("main screen: \"" + utf8(d.text) + "\" lies under the list of dues");
        drawn.insert(drawn.end(), totals.begin(), totals.end());
        auto visible = [](Gdi::DrawnText const& d) { return Gdi::intersected(d.bounds, d.clip); };
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                Gdi::IntRect a = visible(drawn[i]), b = visible(drawn[j]);
                if (Gdi::is_empty(a) || Gdi::is_empty(b) || Gdi::is_empty(Gdi::intersected(a, b)))
                    continue;
                if (drawn[i].text == drawn[j].text && a.left == b.left && a.top == b.top)
                    continue; // the same text painted twice
                add("main screen: \"" + utf8(drawn[i].text) + "\" and \"" + utf8(drawn[j].text)
                    + "\" overlap");
            }
    }

    void add(std::string finding)
    {
        if (m_seen.insert(finding).second)
            m_findings.push_back(std::move(finding));
    }

    void shot(std::string const& screen)
    {
        std::string name = std::string(GetParam().profile) + "-" + GetParam().locale + "-" + screen + ".png";
        for (char& c : name)
            if (c == ' ')
                c = '-';
        screenshot(name.c_str());
    }

    void walk_every_screen()
    {
        look_at_main_screen();
        press(Key::Soft1);
        look("New menu");
        press(Key::Soft2);
        press(Key::Soft2);
        look("Options menu");
        press(Key::Soft2);

        choose(Key::Soft1, IDM_NEW_DUE);
        ASSERT_TRUE(dialogShown(IDC_TITLE));
        look("editor");
        for (int id :
            { IDC_DUE_DATE, IDC_REMIND, IDC_AMOUNT, IDC_PAID, IDC_PAY_TO, IDC_ACCOUNT_NO, IDC_NOTES }) {
            focus(id);
            look("editor scrolled");
        }
        press(Key::Soft2);

        choose(Key::Soft1, IDM_NEW_MONTHLY);
        ASSERT_TRUE(dialogShown(IDC_SERIES_DAY));
        look("monthly page");
        press(Key::Soft2);
        choose(Key::Soft1, IDM_NEW_YEARLY);
        ASSERT_TRUE(dialogShown(IDC_DAY_AND_MONTH));
        look("yearly page");
        press(Key::Soft2);

        selectRow(5);
        choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
        ASSERT_TRUE(dialogShown(IDC_DETAIL_LIST));
        look("detail view");
        press(Key::Soft1);
        look("detail view menu");
        press(Key::Soft2);
        press(Key::Soft2);
        selectRow(1);
        choose(Key::Soft2, IDM_DETAIL_VIEW_CMD);
        choose(Key::Soft1, IDM_DETAIL_DELETE);
        ASSERT_TRUE(questionShown());
        look("detail view delete question");
        press(Key::Soft2);

        selectRow(5);
        choose(Key::Soft2, IDM_DELETE);
        ASSERT_TRUE(dialogShown(IDC_LABEL_1));
        look("series delete choice");
        press(Key::Soft1);
        look("series delete menu");
        press(Key::Soft2);
        press(Key::Soft2);

        selectRow(5);
        choose(Key::Soft2, IDM_MODIFY);
        ASSERT_TRUE(questionShown());
        look("modify series question");
        press(Key::Soft2);
        ASSERT_TRUE(dialogShown(IDC_TITLE));
        press(Key::Soft2);

        selectRow(1);
        choose(Key::Soft2, IDM_DELETE);
        ASSERT_TRUE(questionShown());
        look("delete question");
        press(Key::Soft2);
        choose(Key::Soft1, IDM_BACKUP);
        ASSERT_TRUE(questionShown());
        look("backup question");
        press(Key::Soft2);
        choose(Key::Soft1, IDM_RESTORE);
        ASSERT_TRUE(questionShown());
        look("restore question");
        press(Key::Soft2);

        choose(Key::Soft2, IDM_SHOW_BY_MONTH);
        ASSERT_TRUE(dialogShown(IDC_MONTH_PICKER));
        look("month filter");
        press(Key::Soft2);
        choose(Key::Soft2, IDM_ABOUT_CMD);
        look("about");
        press(Key::Soft1);

        // Insurance's reminder is due at 11:00.
        device().clock().set_local_time(*Device::DeviceClock::parse_local_time("2005-05-14T11:00:00"));
        device().device().wake();
        device().wait_for_idle();
        look("reminder");
        press(Key::Soft1);

        session().show_home();
        look("home screen");
    }

    std::vector<Gdi::DrawnText> m_drawn; // GUI thread
    std::set<std::string> m_seen;
    std::vector<std::string> m_findings;
};

TEST_P(LayoutCheck, EveryScreen)
{
    walk_every_screen();
    std::string run = std::string(GetParam().profile) + " " + GetParam().locale;
    for (auto const& finding : m_findings) {
        std::cout << run << ": " << finding << "\n";
        EXPECT_EQ(finding.find("missing glyph"), std::string::npos) << finding;
    }
    if (char const* report = getenv("VANTREL_LAYOUT_REPORT"); report && *report) {
        std::ofstream out(report, std::ios::app);
        for (auto const& finding : m_findings)
            out << run << ": " << finding << "\n";
    }
    // The phone's own screen is clean in every locale.
    if (std::string(GetParam().profile) == "176x220") {
        EXPECT_TRUE(m_findings.empty()) << m_findings.size() << " findings";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProfilesAndLocales, LayoutCheck, ::testing::ValuesIn(every_run()), [](auto const& info) {
        std::string name = std::string(info.param.profile) + "_" + info.param.locale;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

}
