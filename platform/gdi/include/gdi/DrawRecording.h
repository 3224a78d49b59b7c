// What a device context drew, in words: the texts of DrawTextW and
// ExtTextOutW and the named pictures of BitBlt, StretchBlt and
// TransparentImage, while a recording is attached. Controls that let their
// parent paint (the list view's custom draw) keep this so the window tree can
// say what a row shows without reading pixels. No SDK types here.
#pragma once

#include <string>
#include <vector>

namespace Gdi {

struct DrawnPiece {
    enum class Kind {
        Text,
        Picture,
    };
    Kind kind { Kind::Text };
    std::u16string words; // the text as shown, or the picture's name
    // Where it went, in the context's coordinates.
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
};

class DrawRecording {
public:
    void add(DrawnPiece piece) { m_pieces.push_back(std::move(piece)); }
    std::vector<DrawnPiece> const& pieces() const { return m_pieces; }
    // The pieces as a reader meets them: line by line from the top, each
    // line from the left. Pieces whose vertical middles fall inside one
    // another's height share a line.
    std::vector<DrawnPiece> in_reading_order() const;

private:
    std::vector<DrawnPiece> m_pieces;
};

// Attaches `recording` to a device context (an HDC) until stop_recording;
// the caller keeps it alive meanwhile. Only what lands inside the context's
// clip is recorded; texts measured with DT_CALCRECT are not drawn and not
// recorded. Pictures are recorded only when their bitmap has a name. GUI
// thread of the context.
void start_recording(void* hdc, DrawRecording* recording);
void stop_recording(void* hdc);

// Names a bitmap (an HBITMAP) for recordings: what a picture means in words
// ("reminder"). The resource loader names a bitmap after the string resource
// with the bitmap's own number, where the program has one. False for an
// unknown handle.
bool set_bitmap_name(void* hbitmap, std::u16string name);
std::u16string bitmap_name(void* hbitmap);

}
