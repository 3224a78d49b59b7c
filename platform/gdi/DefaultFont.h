// Where the device's fonts come from (see DefaultFont.cpp).
#pragma once

#include "GdiDevice.h"

#include <span>

namespace Gdi {

std::span<char const* const> default_font_files();

// A face text falls back to: a font file and the face in it, or -1 for
// every face the file holds.
struct FallbackFace {
    char const* file;
    int index;
};
std::span<FallbackFace const> fallback_font_faces();

}
