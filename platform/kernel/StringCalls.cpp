// The UTF-16 string calls: lstrlenW, lstrcpyW, lstrcpynW, lstrcatW,
// lstrcmpW, lstrcmpiW, wsprintfW, wvsprintfW, the StringCch*/StringCb*
// helpers, swprintf and _snwprintf.
#include "Utf.h"
#include "WideFormat.h"
#include "WideString.h"

#include <stdio.h>
#include <strsafe.h>
#include <winbase.h>

#include <algorithm>

namespace {

// Implements the Windows and C string calls on 16-bit units, in two families. The older calls
// trust the caller's buffer or a fixed limit, while the StringCch calls check the size first and
// share copy_bounded and append_bounded. The StringCb calls turn bytes into units and hand over to
// the StringCch ones. Printing goes through the Kernel formatter, either straight into the buffer
// or by way of a temporary string. MulDiv, a rounding integer calculation, sits at the end.
std::u16string_view view(LPCWSTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Length of text, reading at most limit units; limit when unterminated.
size_t bounded_length(LPCWSTR text, size_t limit)
{
    return Kernel::wide_length_within(text, limit);
}

// Copies at most count units of source into dest (cch units), always
// terminating; cuts and reports when it does not fit.
HRESULT copy_bounded(LPWSTR dest, size_t cch, LPCWSTR source, size_t count)
{
    // What does not fit is never read.
    size_t length = source ? bounded_length(source, std::min(count, cch)) : 0;
    // The length was capped at cch, so reaching cch means there is no room for the terminator.
    // With cch 4, "abc" is copied whole, while "abcd" becomes "abc" and reports the cut. A null
    // source has length 0 and gives an empty string.
    if (length < cch) {
        std::copy_n(source, length, dest);
        dest[length] = 0;
        return S_OK;
    }
    std::copy_n(source, cch - 1, dest);
    dest[cch - 1] = 0;
    return STRSAFE_E_INSUFFICIENT_BUFFER;
}

bool valid_cch(LPWSTR dest, size_t cch)
{
    // Callers rely on cch being at least 1: copy_bounded writes a terminator and computes cch - 1.
    return dest && cch > 0 && cch <= STRSAFE_MAX_CCH;
}

HRESULT append_bounded(LPWSTR dest, size_t cch, LPCWSTR source, size_t count)
{
    if (!valid_cch(dest, cch))
        return STRSAFE_E_INVALID_PARAMETER;
    size_t existing = bounded_length(dest, cch);
    if (existing == cch)
        return STRSAFE_E_INVALID_PARAMETER; // dest itself is not terminated
    // At least one unit is left here, the one holding the old terminator. With "ab" in 5 units, 3
    // remain: two for text and one for the new terminator.
    return copy_bounded(dest + existing, cch - existing, source, count);
}

}

int WINAPI lstrlenW(LPCWSTR text)
{
    return text ? int(Kernel::wide_length(text)) : 0;
}

LPWSTR WINAPI lstrcpyW(LPWSTR dest, LPCWSTR source)
{
    if (!dest || !source)
        return nullptr;
    size_t length = Kernel::wide_length(source);
    // The extra unit is the source's terminator. Nothing limits the copy, so dest must hold the
    // length plus one.
    std::copy_n(source, length + 1, dest);
    return dest;
}

LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR source, int max_length)
{
    // Copies at most max_length - 1 units and always terminates.
    if (!dest || max_length <= 0)
        return dest;
    // A null source counts as empty. With max_length 4, "abcdef" becomes "abc".
    size_t length = source ? bounded_length(source, size_t(max_length - 1)) : 0;
    std::copy_n(source, length, dest);
    dest[length] = 0;
    return dest;
}

LPWSTR WINAPI lstrcatW(LPWSTR dest, LPCWSTR source)
{
    if (!dest || !source)
        return nullptr;
    // The copy starts on dest's terminator and overwrites it; dest must have room for both texts
    // and one terminator.
    lstrcpyW(dest + Kernel::wide_length(dest), source);
    return dest;
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    // view turns null into an empty text, so null and an empty string compare as equal.
    return Kernel::compare_text(view(a), view(b), Kernel::CaseSensitivity::Sensitive);
}
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return Kernel::compare_text(view(a), view(b), Kernel::CaseSensitivity::Insensitive);
}

// wsprintfW writes at most 1024 units with the terminator, as documented.
static constexpr size_t wsprintf_limit = 1024;

int WINAPI wvsprintfW(LPWSTR out, LPCWSTR format, va_list args)
{
    if (!out)
        return 0;
    return int(Kernel::format_wide_into(out, wsprintf_limit, format, args).length);
}

int WINAPI wsprintfW(LPWSTR out, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int length = wvsprintfW(out, format, args);
    va_end(args);
    return length;
}

HRESULT WINAPI StringCchCopyW(LPWSTR dest, size_t cch, LPCWSTR source)
{
    if (!valid_cch(dest, cch))
        return STRSAFE_E_INVALID_PARAMETER;
    // The maximum count means no limit on the source beyond the buffer, since cch cannot exceed
    // it.
    return copy_bounded(dest, cch, source, STRSAFE_MAX_CCH);
}

HRESULT WINAPI StringCchCopyNW(LPWSTR dest, size_t cch, LPCWSTR source, size_t count)
{
    if (!valid_cch(dest, cch) || count > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    return copy_bounded(dest, cch, source, count);
}

HRESULT WINAPI StringCchCatW(LPWSTR dest, size_t cch, LPCWSTR source)
{
    return append_bounded(dest, cch, source, STRSAFE_MAX_CCH);
}

HRESULT WINAPI StringCchCatNW(LPWSTR dest, size_t cch, LPCWSTR source, size_t count)
{
    if (count > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    return append_bounded(dest, cch, source, count);
}

HRESULT WINAPI StringCchLengthW(LPCWSTR text, size_t cch_max, size_t* length)
{
    // The output length is zeroed on failure, so a caller that ignores the result does not read a
    // stale value.
    if (!text || cch_max > STRSAFE_MAX_CCH) {
        if (length)
            *length = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    size_t n = bounded_length(text, cch_max);
    // No terminator was found within cch_max units. "abc" therefore needs a cch_max of at least 4,
    // and a cch_max of 0 fails for any text.
    if (n == cch_max) {
        if (length)
            *length = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    if (length)
        *length = n;
    return S_OK;
}

HRESULT WINAPI StringCchVPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, va_list args)
{
    if (!valid_cch(dest, cch))
        return STRSAFE_E_INVALID_PARAMETER;
    if (!format) {
        // Leaves a terminated empty string behind even though the call fails; dest was checked
        // just above.
        dest[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    auto result = Kernel::format_wide_into(dest, cch, format, args);
    return result.truncated ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

HRESULT WINAPI StringCchPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT result = StringCchVPrintfW(dest, cch, format, args);
    va_end(args);
    return result;
}

HRESULT WINAPI StringCbCopyW(LPWSTR dest, size_t cb, LPCWSTR source)
{
    // The division drops an odd byte: 7 bytes count as 3 units. A size of 1 byte becomes 0 units
    // and is refused as an invalid parameter.
    return StringCchCopyW(dest, cb / sizeof(WCHAR), source);
}
HRESULT WINAPI StringCbCatW(LPWSTR dest, size_t cb, LPCWSTR source)
{
    return StringCchCatW(dest, cb / sizeof(WCHAR), source);
}

HRESULT WINAPI StringCbLengthW(LPCWSTR text, size_t cb_max, size_t* length)
{
    size_t cch = 0;
    HRESULT result = StringCchLengthW(text, cb_max / sizeof(WCHAR), &cch);
    // cch is 0 when the call failed, so the byte length is then 0 too.
    if (length)
        *length = cch * sizeof(WCHAR);
    return result;
}

HRESULT WINAPI StringCbPrintfW(LPWSTR dest, size_t cb, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT result = StringCchVPrintfW(dest, cb / sizeof(WCHAR), format, args);
    va_end(args);
    return result;
}

int swprintf(char16_t* buffer, char16_t const* format, ...)
{
    if (!buffer)
        return -1;
    va_list args;
    va_start(args, format);
    std::u16string text = Kernel::format_wide(format, args);
    va_end(args);
    // Copies the whole text and its terminator with no size to check against; the caller must
    // supply a large enough buffer.
    std::copy_n(text.c_str(), text.size() + 1, buffer);
    return int(text.size());
}

int _snwprintf(char16_t* buffer, size_t count, char16_t const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string text = Kernel::format_wide(format, args);
    va_end(args);
    if (!buffer)
        return -1;
    // The device's form: terminated only when there is room, -1 when cut.
    size_t length = std::min(text.size(), count);
    // With count 3, "ab" is terminated and returns 2, "abc" fills the buffer without a terminator
    // and returns 3, and "abcd" leaves "abc" unterminated and returns -1.
    std::copy_n(text.data(), length, buffer);
    if (text.size() < count)
        buffer[text.size()] = 0;
    return text.size() > count ? -1 : int(text.size());
}

int WINAPI MulDiv(int number, int numerator, int denominator)
{
    // Rounded to the nearest integer, halves away from zero; -1 when
    // dividing by zero or the result does not fit, as documented.
    if (denominator == 0)
        return -1;
    // Widened before multiplying: the largest product of two ints is 2^62, which still leaves room
    // to add half.
    int64_t product = int64_t(number) * numerator;
    int64_t half = (denominator < 0 ? -int64_t(denominator) : int64_t(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    // Rounding works on the magnitude and the sign is put back afterwards, so halves move away
    // from zero. For -7 * 1 / 2, half is 1, magnitude is 7 + 1 = 8, the quotient is 4 and the
    // result -4.
    int64_t magnitude = (product < 0 ? -product : product) + half;
    int64_t quotient = magnitude / (denominator < 0 ? -int64_t(denominator) : int64_t(denominator));
    int64_t result = negative ? -quotient : quotient;
    // -1 can also be a true result, as for -1 * 1 / 1, so callers cannot tell failure from the
    // value alone.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return int(result);
}
