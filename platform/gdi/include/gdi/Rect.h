// The platform's one rectangle and point, in whole pixels. Rectangles are
// half-open ([left, right) x [top, bottom)), as GDI's and the window
// manager's are; the window manager names them User::Rect and User::Point.
#pragma once

#include <algorithm>

namespace Gdi {

struct IntPoint {
    int x { 0 };
    int y { 0 };
    bool operator==(IntPoint const&) const = default;
};

struct IntRect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool is_empty() const { return right <= left || bottom <= top; }
    bool contains(IntPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    IntRect translated(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    // The empty rectangle when they do not overlap.
    IntRect intersected(IntRect const& other) const
    {
        IntRect r { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
        return r.is_empty() ? IntRect {} : r;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    IntRect united(IntRect const& other) const
    {
        if (is_empty())
            return other;
        if (other.is_empty())
            return *this;
        return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom) };
    }
    bool operator==(IntRect const&) const = default;
};

}
