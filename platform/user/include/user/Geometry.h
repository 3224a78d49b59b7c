// Rectangles and points of the window manager, in whole pixels. Windows keep
// their rectangles in their parent's client coordinates.
#pragma once

#include <algorithm>

namespace User {

struct Point {
    int x { 0 };
    int y { 0 };
};

struct Rect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool is_empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    Rect translated(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    Rect intersected(Rect const& other) const
    {
        Rect r { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
        return r.is_empty() ? Rect {} : r;
    }
    Rect united(Rect const& other) const
    {
        if (is_empty())
            return other;
        if (other.is_empty())
            return *this;
        return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom) };
    }
    bool operator==(Rect const&) const = default;
};

}
