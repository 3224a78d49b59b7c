// Text forms of a due's fields, shared by the export writers and the backup
// file inspection.
#include "DueText.h"

#include <kernel/Utf.h>

#include <charconv>
#include <cstdio>

namespace Export {

std::u16string field_text(WCHAR const* field, size_t capacity, bool* terminated)
{
    size_t length = 0;
    // The bound is tested before the unit is read, so a field filled to its end is not read past.
    // In that case length equals capacity, the whole field is the text, and `terminated` becomes
    // false.
    while (length < capacity && field[length] != 0)
        ++length;
    if (terminated)
        *terminated = length < capacity;
    return std::u16string(field, length);
}

std::string field_utf8(WCHAR const* field, size_t capacity)
{
    return Kernel::utf8_from_utf16(field_text(field, capacity));
}

std::string amount_text(double amount)
{
    char buffer[64];
    // A large amount such as 1e+300 does not fit the buffer in fixed form; to_chars then reports
    // an error and the shortest form below is used.
    auto fixed = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 2);
    if (fixed.ec == std::errc()) {
        double back = 0;
        auto parsed = std::from_chars(buffer, fixed.ptr, back);
        // The text is read back to prove it exact: 750 passes as "750.00", while 0.125 loses its
        // third decimal and fails. NaN equals nothing, itself included, so it fails too.
        if (parsed.ec == std::errc() && parsed.ptr == fixed.ptr && back == amount)
            return std::string(buffer, fixed.ptr);
    }
    auto shortest = std::to_chars(buffer, buffer + sizeof buffer, amount);
    return std::string(buffer, shortest.ptr);
}

std::string iso_date_time(SYSTEMTIME const& time)
{
    char buffer[48];
    int length = std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(time.wYear),
        unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute),
        unsigned(time.wSecond));
    // Written over the terminator of the first part, whose length snprintf returned.
    if (time.wMilliseconds != 0)
        std::snprintf(buffer + length, sizeof buffer - length, ".%03u", unsigned(time.wMilliseconds));
    return buffer;
}

}
