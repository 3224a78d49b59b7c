// Small integer geometry used inside GDI: rectangles are half-open
// ([left, right) x [top, bottom)), as GDI's are.
#pragma once

#include "GdiDevice.h"

#include <algorithm>

namespace Gdi {

struct IntPoint {
    int x { 0 };
    int y { 0 };
};

inline bool is_empty(IntRect const& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
inline int width_of(IntRect const& r)
{
    return r.right - r.left;
}
inline int height_of(IntRect const& r)
{
    return r.bottom - r.top;
}

inline IntRect intersected(IntRect const& a, IntRect const& b)
{
    IntRect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (is_empty(r))
        return {};
    return r;
}

inline IntRect translated(IntRect const& r, int dx, int dy)
{
    return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

inline bool contains(IntRect const& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// GDI accepts rectangles given right-to-left or bottom-to-top.
inline IntRect normalized(IntRect r)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

}
