// The length of a UTF-16 text, eight units at a time. Every string call and
// every refill of the program's list (four texts per stored due) measures
// texts, so this is the one place the scan is made fast.
#include "Utf.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kernel {

namespace {

    size_t length_one_by_one(char16_t const* text, size_t limit)
    {
        size_t n = 0;
        while (n < limit && text[n])
            ++n;
        return n;
    }

}

#if defined(__SSE2__)
// One bit per byte of the aligned block; a zero unit sets the two bits of
// its bytes. Its own function, so the sanitizer's exemption below covers the
// load itself (an attribute does not pass on to a lambda).
__attribute__((no_sanitize("address"))) static unsigned zero_units_in(__m128i const* block)
{
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), _mm_setzero_si128())));
}

// Reads whole aligned 16-byte blocks. Such a block never crosses a page, so
// the units it holds past the terminator or the limit are always readable,
// though they may lie outside the text's allocation: the address sanitizer,
// which cannot know that, does not look here (what is returned depends only
// on the units up to the terminator or the limit).
__attribute__((no_sanitize("address"))) size_t wide_length_within(char16_t const* text, size_t limit)
{
    auto address = reinterpret_cast<uintptr_t>(text);
    if (limit == 0)
        return 0;
    if (address % alignof(char16_t) != 0)
        return length_one_by_one(text, limit);
    auto const* block = reinterpret_cast<__m128i const*>(address & ~uintptr_t(15));
    unsigned before = static_cast<unsigned>(address & 15);
    unsigned found = zero_units_in(block) >> before << before;
    size_t block_start = 0; // bytes from the text to the block, as if it began at the text
    for (;;) {
        if (found) {
            size_t units = (block_start + static_cast<size_t>(__builtin_ctz(found)) - before) / 2;
            return units < limit ? units : limit;
        }
        block_start += 16;
        if ((block_start - before) / 2 >= limit)
            return limit;
        ++block;
        found = zero_units_in(block);
    }
}
#else
size_t wide_length_within(char16_t const* text, size_t limit)
{
    return length_one_by_one(text, limit);
}
#endif

size_t wide_length(char16_t const* text)
{
    return wide_length_within(text, SIZE_MAX / 2);
}

}
