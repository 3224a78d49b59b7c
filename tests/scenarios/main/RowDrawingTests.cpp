// The rows of the main list on the screen's pixels: backgrounds of the
// selected and the other rows, the separator, the bell and the series sign
// in their slots, and no drawing object left behind by repaints.
#include "ProgramScenario.h"

namespace {

using RowDrawing = ProgramScenario;

// Red goes into the high byte, so rgb(167, 194, 150) is 0xA7C296 and compares directly with what
// frame.pixel returns. A COLORREF keeps red in the low byte and would not match.
constexpr uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)(r << 16 | g << 8 | b);
}
constexpr uint32_t selectedColour = rgb(167, 194, 150);
constexpr uint32_t rowColour = rgb(214, 227, 206);
constexpr uint32_t separatorColour = rgb(180, 180, 180);
constexpr uint32_t bellOutline = rgb(0, 0, 0);
constexpr uint32_t arrowGreen = rgb(0, 128, 0);

// A row's rectangle on the screen.
RECT rowOnScreen(Device::TestDevice& device, int row)
{
    return device.on_gui([row] {
        RECT rect {};
        // The message reads its input from the rectangle: top holds the subitem and left the kind
        // of rectangle. Subitem 0 with LVIR_BOUNDS gives the whole row.
        rect.top = 0;
        rect.left = LVIR_BOUNDS;
        SendMessageW(mainList(), LVM_GETSUBITEMRECT, row, (LPARAM)&rect);
        POINT origin { 0, 0 };
        // The list answers in its own client coordinates, while the frame is read in screen
        // coordinates, so the client origin is added.
        ClientToScreen(mainList(), &origin);
        OffsetRect(&rect, origin.x, origin.y);
        return rect;
    });
}

TEST_F(RowDrawing, BackgroundsSeparatorAndIcons)
{
    // The four rows cover both pictures, each one alone, and neither. The checks below depend on
    // this order, because they work out from the row number what must be drawn.
    seed({ due(u"Bell and series", at(2005, 5, 1), 10.0, 0, 1, 4),
        due(u"Series only", at(2005, 5, 2), 5.0, 0, 0, 4), due(u"Bell only", at(2005, 5, 3), 5.0, 1, 1, 0),
        due(u"Plain", at(2005, 5, 4), 1.0) });
    start();
    selectRow(1);
    device().wait_for_idle();

    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        RECT r = rowOnScreen(device(), row);
        // The height includes the separator: it takes the line at bottom - 1, so the last line of
        // background is bottom - 2.
        EXPECT_EQ(r.bottom - r.top, 28);
        Device::Frame frame = device().frame();
        uint32_t background = row == 1 ? selectedColour : rowColour;
        EXPECT_EQ(frame.pixel(r.left + 1, r.top + 1), background);
        EXPECT_EQ(frame.pixel(r.left + 1, r.bottom - 2), background);
        EXPECT_EQ(frame.pixel(r.left + 1, r.bottom - 1), separatorColour);
        // This point lies below the bell slot, so the separator must run on under the pictures.
        EXPECT_EQ(frame.pixel(r.right - 5, r.bottom - 1), separatorColour);

        // Bell slot: x = right - 18 - 3; its outline pixel (8, 1) of the picture.
        bool bell = row == 0 || row == 2;
        // The picture begins one pixel below the row's top, hence the two ones in y. With a right
        // edge at 170, the pixel read is at x = 157.
        uint32_t bellPixel = frame.pixel(r.right - 21 + 8, r.top + 1 + 1);
        // Comparing the match with the flag checks both ways: the outline must be there in rows 0
        // and 2 and missing in rows 1 and 3.
        EXPECT_EQ(bellPixel == bellOutline, bell) << std::hex << bellPixel;
        // Series slot: x = right - 2 * (18 + 3); the arrow pixel (5, 1).
        bool series = row == 0 || row == 1;
        uint32_t seriesPixel = frame.pixel(r.right - 42 + 5, r.top + 1 + 1);
        EXPECT_EQ(seriesPixel == arrowGreen, series) << std::hex << seriesPixel;
        // The bell's white background is transparent.
        EXPECT_EQ(frame.pixel(r.right - 21, r.top + 1), background);
    }
}

TEST_F(RowDrawing, HighlightFollowsTheSelectionMark)
{
    seed({ due(u"a", at(2005, 5, 1)), due(u"b", at(2005, 5, 2)), due(u"c", at(2005, 5, 3)) });
    start();
    press(Key::Down);
    press(Key::Down);
    int first = selectedRow();
    ASSERT_GE(first, 0);
    press(Key::Up);
    int second = selectedRow();
    // If Up did not move the selection, the two colour checks below would ask for different
    // colours at the same pixel.
    ASSERT_NE(first, second);
    RECT old = rowOnScreen(device(), first);
    RECT now = rowOnScreen(device(), second);
    EXPECT_EQ(device().pixel(old.left + 1, old.top + 1), rowColour);
    EXPECT_EQ(device().pixel(now.left + 1, now.top + 1), selectedColour);
}

TEST_F(RowDrawing, RepaintsLeaveNoDrawingObjectBehind)
{
    seed({ due(u"Bell and series", at(2005, 5, 1), 10.0, 1, 1, 4),
        due(u"Series", at(2005, 5, 2), 5.0, 0, 0, 4), due(u"Bell", at(2005, 5, 3), 5.0, 0, 1) });
    start();
    press(Key::Down);
    // The count is taken after the start and a first key press, so objects the program makes once
    // and keeps are already in it.
    int before = device().live_gdi_objects();
    device().on_gui([] {
        for (int i = 0; i < 1000; ++i) {
            // UpdateWindow paints at once. Without it in the loop, the thousand invalidations
            // would merge into a single paint and a leak of one object per paint could pass almost
            // unseen.
            InvalidateRect(mainList(), nullptr, TRUE);
            UpdateWindow(mainList());
        }
    });
    EXPECT_EQ(device().live_gdi_objects(), before);
}

}
