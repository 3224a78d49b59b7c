// The list ends at the top of the "Unpaid" label on every screen profile, so
// both totals stay whole and readable below it; on the default profile
// that is the 148 pixels of a 180-pixel client.
#include "ProgramScenario.h"

#include <ScreenProfiles.h>

namespace {

using TotalsLayout = ProgramScenario;

constexpr uint32_t listBackground = 214u << 16 | 227u << 8 | 206u;

TEST_F(TotalsLayout, TheListEndsAboveBothTotalsOnEveryProfile)
{
    struct Case {
        char const* profile;
        LONG listHeight; // 0: only the layout rules are checked
    } const cases[] = { { "176x220", 148 }, { "240x320", 0 } };
    std::vector<DueRecord> dues;
    for (WORD day = 1; day <= 15; ++day)
        dues.push_back(due(u"Due", at(2005, 5, day), 10.0, day % 2));
    seed(dues);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.profile);
        start(*Device::screen_profile(c.profile));
        EXPECT_EQ(labelText(IDC_TOTAL), "Total  : $150.00");
        EXPECT_EQ(labelText(IDC_UNPAID), "Unpaid: $70.00");
        EXPECT_EQ(storedDues().size(), 15u);

        struct Layout {
            RECT list, unpaid, total, client;
        };
        Layout layout = device().on_gui([] {
            Layout l {};
            GetWindowRect(mainList(), &l.list);
            GetWindowRect(GetDlgItem(mainWindow(), IDC_UNPAID), &l.unpaid);
            GetWindowRect(GetDlgItem(mainWindow(), IDC_TOTAL), &l.total);
            GetClientRect(mainWindow(), &l.client);
            MapWindowPoints(mainWindow(), nullptr, (POINT*)&l.client, 2);
            return l;
        });
        EXPECT_EQ(layout.list.bottom, layout.unpaid.top) << "the list ends where Unpaid begins";
        EXPECT_GE(layout.total.top, layout.unpaid.top);
        EXPECT_LE(layout.total.bottom, layout.client.bottom) << "Total lies whole inside the dialog";
        EXPECT_LE(layout.unpaid.bottom, layout.client.bottom);
        if (c.listHeight != 0) {
            EXPECT_EQ(layout.list.bottom - layout.list.top, c.listHeight);
        }

        // On the screen: the labels' text is drawn, not covered by the
        // list's rows (15 rows fill more than the list shows).
        Device::Frame frame = device().frame();
        for (RECT const* label : { &layout.unpaid, &layout.total }) {
            int dark = 0, listPixels = 0;
            for (LONG y = label->top; y < label->bottom; ++y) {
                for (LONG x = label->left; x < label->right; ++x) {
                    uint32_t pixel = frame.pixel(x, y);
                    dark += (pixel >> 16 & 0xFF) < 96 && (pixel >> 8 & 0xFF) < 96 && (pixel & 0xFF) < 96;
                    listPixels += pixel == listBackground;
                }
            }
            EXPECT_GT(dark, 20) << "the label's text shows";
            EXPECT_EQ(listPixels, 0) << "no row of the list lies over the label";
        }
        screenshot((std::string("totals-") + c.profile + ".png").c_str());
    }
}

}
