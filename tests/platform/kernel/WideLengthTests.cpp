// The length of UTF-16 texts, which lstrlenW and the StringCch calls rest
// on: found eight units at a time, it must give what a unit-by-unit scan
// gives at every alignment and limit, and never touch the page after a text
// that ends at a page's end.
#include <kernel/Utf.h>
#include <strsafe.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

size_t reference_length(char16_t const* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

}

TEST(WideLength, MatchesAUnitByUnitScanAtEveryAlignmentAndLimit)
{
    // Room for every start within two aligned blocks and texts across several.
    alignas(16) char16_t buffer[128];
    for (size_t start = 0; start < 16; ++start) {
        for (size_t length = 0; length < 48; ++length) {
            std::fill(std::begin(buffer), std::end(buffer), u'a');
            buffer[start + length] = 0;
            // A second terminator after the first must not be the one found.
            buffer[start + length + 9] = 0;
            char16_t const* text = buffer + start;
            for (size_t limit : { size_t(0), size_t(1), length / 2, length, length + 1, size_t(60) }) {
                EXPECT_EQ(Kernel::wide_length_within(text, limit), reference_length(text, limit))
                    << "start " << start << ", length " << length << ", limit " << limit;
            }
            EXPECT_EQ(Kernel::wide_length(text), length) << "start " << start;
            EXPECT_EQ(lstrlenW(text), int(length)) << "start " << start;
        }
    }
}

TEST(WideLength, ATextEndingAtAPageEndIsReadWithoutTouchingTheNextPage)
{
    long page = sysconf(_SC_PAGESIZE);
    void* mapped
        = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<char*>(mapped);
    ASSERT_EQ(mprotect(bytes + page, size_t(page), PROT_NONE), 0);
    auto* units = reinterpret_cast<char16_t*>(bytes);
    size_t units_per_page = size_t(page) / sizeof(char16_t);
    for (size_t length = 0; length < 20; ++length) {
        std::fill(units, units + units_per_page, u'b');
        units[units_per_page - 1] = 0;
        char16_t const* text = units + units_per_page - 1 - length;
        EXPECT_EQ(lstrlenW(text), int(length));
        EXPECT_EQ(Kernel::wide_length_within(text, 100), length);
        WCHAR field[8];
        HRESULT copied = StringCchCopyW(field, 8, text);
        EXPECT_EQ(copied, length < 8 ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER) << length;
        EXPECT_EQ(std::u16string(field), std::u16string(text).substr(0, 7)) << length;
    }
    munmap(mapped, size_t(page) * 2);
}
