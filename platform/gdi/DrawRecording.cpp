// Recording what a context draws (DrawRecording.h): attaching a recording,
// the visibility test each drawing call's report passes, bitmap names and
// the reading order.
#include "DrawRecording.h"
#include "DeviceContext.h"

#include <algorithm>

namespace Gdi {

void DeviceContext::record(DrawnPiece::Kind kind, std::u16string_view words, IntRect logical)
{
    if (!m_recording || words.empty())
        return;
    // Drawn entirely outside what the context may touch: nothing shows.
    if (is_empty(intersected(logical, logical_clip())))
        return;
    m_recording->add(
        { kind, std::u16string(words), logical.left, logical.top, logical.right, logical.bottom });
}

void start_recording(void* hdc, DrawRecording* recording)
{
    if (auto* dc = object_from_handle<DeviceContext>(hdc))
        dc->set_recording(recording);
}

void stop_recording(void* hdc)
{
    if (auto* dc = object_from_handle<DeviceContext>(hdc))
        dc->set_recording(nullptr);
}

bool set_bitmap_name(void* hbitmap, std::u16string name)
{
    auto* bitmap = object_from_handle<Bitmap>(hbitmap);
    if (!bitmap)
        return false;
    bitmap->set_name(std::move(name));
    return true;
}

std::u16string bitmap_name(void* hbitmap)
{
    auto* bitmap = object_from_handle<Bitmap>(hbitmap);
    return bitmap ? bitmap->name() : std::u16string {};
}

std::vector<DrawnPiece> DrawRecording::in_reading_order() const
{
    auto middle = [](DrawnPiece const& p) { return p.top + p.bottom; }; // twice the middle
    std::vector<DrawnPiece> sorted = m_pieces;
    std::stable_sort(sorted.begin(), sorted.end(),
        [&](DrawnPiece const& a, DrawnPiece const& b) { return middle(a) < middle(b); });
    // Walk down the pieces, starting a new line when a piece's middle is
    // below the current line's bottom; then order each line by its left.
    std::vector<std::pair<int, DrawnPiece>> lined;
    int line = -1;
    int line_bottom = 0;
    for (auto const& piece : sorted) {
        if (line < 0 || middle(piece) >= 2 * line_bottom) {
            ++line;
            line_bottom = piece.bottom;
        } else {
            line_bottom = std::max(line_bottom, piece.bottom);
        }
        lined.emplace_back(line, piece);
    }
    std::stable_sort(lined.begin(), lined.end(), [](auto const& a, auto const& b) {
        return a.first != b.first ? a.first < b.first : a.second.left < b.second.left;
    });
    std::vector<DrawnPiece> ordered;
    for (auto& [_, piece] : lined)
        ordered.push_back(std::move(piece));
    return ordered;
}

}
