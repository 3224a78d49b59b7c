// Recording what a context draws, in words: texts of DrawTextW and
// ExtTextOutW as they read, named pictures of BitBlt, StretchBlt and
// TransparentImage, nothing for what is measured, clipped away or unnamed,
// and the reading order of a two-line row.
#include "GdiFixture.h"

#include <DrawRecording.h>

#include <string>
#include <vector>

namespace {

using Kind = Gdi::DrawnPiece::Kind;

// Recorded pieces are cut down to their kind and words, so a test can state what it expects
// without positions. The defaulted comparison lets whole vectors of these be compared in order,
// which makes a missing, extra or misplaced piece a failure.
struct Seen {
    Kind kind;
    std::u16string words;
    bool operator==(Seen const&) const = default;
};

// Keeps the order of the pieces it is given, so the same helper serves both drawing order and
// reading order.
std::vector<Seen> seen(std::vector<Gdi::DrawnPiece> const& pieces)
{
    std::vector<Seen> out;
    for (auto const& piece : pieces)
        out.push_back({ piece.kind, piece.words });
    return out;
}

class GdiRecording : public GdiScreen { };

TEST_F(GdiRecording, EachDrawingCallReportsWhatItShows)
{
    MemoryBitmap bell(hdc, 18, 15, RGB(255, 255, 255));
    // The name belongs to the bitmap, yet it is found again when drawing from the context that
    // holds it.
    ASSERT_TRUE(Gdi::set_bitmap_name(bell.bitmap, u"reminder"));
    MemoryBitmap plain(hdc, 18, 15, RGB(0, 0, 255));
    // Never selected into a context, because one case below passes the bitmap handle itself as the
    // source.
    HBITMAP loose = CreateCompatibleBitmap(hdc, 10, 10);
    Gdi::set_bitmap_name(loose, u"series");

    // Each case draws through a lambda that captures by reference, so the bitmaps above must stay
    // alive until the loop has run.
    struct Case {
        char const* what;
        std::function<void()> draw;
        std::vector<Seen> expected;
    } const cases[] = {
        { "DrawTextW, prefix taken out",
            [&] {
                RECT r { 0, 0, 100, 20 };
                // A single ampersand marks the next letter and is removed, while a doubled one
                // stands for one ampersand: "&Save && go" reads as "Save & go".
                DrawTextW(hdc, u"&Save && go", -1, &r, DT_SINGLELINE);
            },
            { { Kind::Text, u"Save & go" } } },
        { "DrawTextW with DT_NOPREFIX keeps the ampersand",
            [&] {
                RECT r { 0, 0, 100, 20 };
                DrawTextW(hdc, u"Gas & water", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
            },
            { { Kind::Text, u"Gas & water" } } },
        { "DrawTextW with an ellipsis reports the whole text",
            [&] {
                RECT r { 0, 0, 30, 20 };
                // The box is only 30 pixels wide, so the screen shows a shortened title while the
                // recording keeps the words passed in.
                DrawTextW(hdc, u"A very long title", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            },
            { { Kind::Text, u"A very long title" } } },
        { "DT_CALCRECT draws nothing",
            [&] {
                RECT r { 0, 0, 100, 20 };
                // This flag only works out the rectangle, so measuring text before drawing it does
                // not report it twice.
                DrawTextW(hdc, u"measured", -1, &r, DT_CALCRECT);
            },
            {} },
        { "ExtTextOutW with a count", [&] { ExtTextOutW(hdc, 5, 5, 0, nullptr, u"$42.50 more", 6, nullptr); },
            { { Kind::Text, u"$42.50" } } },
        { "text drawn outside the screen",
            [&] { ExtTextOutW(hdc, 500, 500, 0, nullptr, u"gone", 4, nullptr); }, {} },
        { "TransparentImage from a context holding a named bitmap",
            [&] { TransparentImage(hdc, 100, 1, 18, 15, bell.dc, 0, 0, 18, 15, RGB(255, 255, 255)); },
            { { Kind::Picture, u"reminder" } } },
        { "TransparentImage from the bitmap itself",
            [&] { TransparentImage(hdc, 80, 1, 10, 10, loose, 0, 0, 10, 10, RGB(255, 255, 255)); },
            { { Kind::Picture, u"series" } } },
        { "BitBlt and StretchBlt of a named bitmap",
            [&] {
                BitBlt(hdc, 0, 40, 18, 15, bell.dc, 0, 0, SRCCOPY);
                // The 18 by 15 picture is drawn at twice its size and still reports its name. Two
                // draws of one bitmap give two pieces.
                StretchBlt(hdc, 0, 60, 36, 30, bell.dc, 0, 0, 18, 15, SRCCOPY);
            },
            { { Kind::Picture, u"reminder" }, { Kind::Picture, u"reminder" } } },
        { "an unnamed bitmap is decoration", [&] { BitBlt(hdc, 0, 40, 18, 15, plain.dc, 0, 0, SRCCOPY); },
            {} },
    };
    for (auto const& c : cases) {
        // A new recording for each case keeps pieces from one case out of the next.
        Gdi::DrawRecording recording;
        Gdi::start_recording(hdc, &recording);
        c.draw();
        // Recording stops before the local object goes out of scope at the end of the loop body,
        // so the context is not left recording into it.
        Gdi::stop_recording(hdc);
        EXPECT_EQ(seen(recording.pieces()), c.expected) << c.what;
    }

    // Nothing is recorded once the recording is stopped.
    Gdi::DrawRecording stopped;
    Gdi::start_recording(hdc, &stopped);
    Gdi::stop_recording(hdc);
    // This text would be visible at (5, 5), so the empty result comes from the stop and not from
    // clipping.
    ExtTextOutW(hdc, 5, 5, 0, nullptr, u"late", 4, nullptr);
    EXPECT_TRUE(stopped.pieces().empty());
    EXPECT_EQ(Gdi::bitmap_name(plain.bitmap), u"");
    DeleteObject(loose);
}

TEST_F(GdiRecording, ARowReadsLineByLineFromTheLeft)
{
    // Drawn in the order a row painter uses: title, bell at the right end,
    // series sign left of it, then the lower line's right part first.
    MemoryBitmap bell(hdc, 18, 15, RGB(255, 255, 255));
    Gdi::set_bitmap_name(bell.bitmap, u"reminder");
    MemoryBitmap series(hdc, 18, 15, RGB(255, 255, 255));
    Gdi::set_bitmap_name(series.bitmap, u"series");
    HFONT bold = make_font(13, FW_BOLD);
    HGDIOBJ old = SelectObject(hdc, bold);

    Gdi::DrawRecording recording;
    Gdi::start_recording(hdc, &recording);
    RECT upper { 3, 0, 165, 14 };
    DrawTextW(hdc, u"Rent", -1, &upper, DT_SINGLELINE | DT_VCENTER);
    // The bell covers 144 to 162 across and 1 to 16 down. It reaches 2 pixels into the lower line,
    // which starts at 14, but must still be read with the upper one.
    TransparentImage(hdc, 144, 1, 18, 15, bell.dc, 0, 0, 18, 15, RGB(255, 255, 255));
    // Drawn after the bell but left of it, from 123 to 141, so reading order has to swap the two.
    TransparentImage(hdc, 123, 1, 18, 15, series.dc, 0, 0, 18, 15, RGB(255, 255, 255));
    RECT lower { 5, 14, 165, 28 };
    // The right-aligned amount shares its rectangle with the date drawn next, so the rectangles
    // alone cannot tell which comes first; where the text lands does.
    DrawTextW(hdc, u"$650.00", -1, &lower, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    DrawTextW(hdc, u"5/25/2005 10:30 AM", -1, &lower, DT_SINGLELINE | DT_VCENTER);
    Gdi::stop_recording(hdc);

    // Drawing order was title, reminder, series, amount, date. Reading order takes the upper line
    // from left to right, then the lower one, which swaps both pairs.
    std::vector<Seen> expected { { Kind::Text, u"Rent" }, { Kind::Picture, u"series" },
        { Kind::Picture, u"reminder" }, { Kind::Text, u"5/25/2005 10:30 AM" }, { Kind::Text, u"$650.00" } };
    EXPECT_EQ(seen(recording.in_reading_order()), expected);
    // The bold font has to leave the context before it can be deleted.
    SelectObject(hdc, old);
    DeleteObject(bold);
}

}
