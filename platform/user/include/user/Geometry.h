// The window manager's rectangles and points: the platform's one rectangle
// type (gdi/Rect.h) under the window manager's names. Windows keep their
// rectangles in their parent's client coordinates.
#pragma once

#include <gdi/Rect.h>

namespace User {

using Point = Gdi::IntPoint;
using Rect = Gdi::IntRect;

}
