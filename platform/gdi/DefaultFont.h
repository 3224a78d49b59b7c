// Where the device's font comes from (see DefaultFont.cpp).
#pragma once

#include "GdiDevice.h"

#include <span>

namespace Gdi {

std::span<char const* const> default_font_files();

}
