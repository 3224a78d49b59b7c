// The phone's frame as the PNG the page is sent: written with libpng at
// zlib's fastest level and without row filters, which is several times
// quicker than a general PNG writer and as small for the phone's flat
// pictures (measured in bench/phone).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Web {

// `pixels`: `width` x `height`, rows top-down, 0x00RRGGBB. Empty for an
// empty frame or when libpng fails.
std::string page_png(int width, int height, std::vector<uint32_t> const& pixels);

}
