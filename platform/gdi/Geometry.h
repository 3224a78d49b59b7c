// GDI's spelling of the platform's rectangle (gdi/Rect.h) as free functions,
// and the normalising of rectangles given backwards.
#pragma once

#include "GdiDevice.h"

#include <algorithm>

namespace Gdi {

inline bool is_empty(IntRect const& r)
{
    return r.is_empty();
}
inline int width_of(IntRect const& r)
{
    return r.width();
}
inline int height_of(IntRect const& r)
{
    return r.height();
}
inline IntRect intersected(IntRect const& a, IntRect const& b)
{
    return a.intersected(b);
}
inline IntRect translated(IntRect const& r, int dx, int dy)
{
    return r.translated(dx, dy);
}
inline bool contains(IntRect const& r, int x, int y)
{
    return r.contains({ x, y });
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
