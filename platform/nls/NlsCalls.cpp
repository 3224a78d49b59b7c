// The exported regional calls: GetLocaleInfoW, GetNumberFormatW,
// GetCurrencyFormatW, GetDateFormatW, GetTimeFormatW and GetUserDefaultLCID.
// Argument checks and buffer rules live here; the formatting itself in
// NumberFormatter and PictureFormatter.
#include "Locale.h"
#include "NumberFormatter.h"
#include "PictureFormatter.h"

#include <winbase.h>
#include <windef.h>
#include <winerror.h>
#include <winnls.h>

#include <algorithm>
#include <cstring>

namespace {

// Copies a result with its terminator under the API's buffer rules: a size
// of 0 asks for the size needed; a smaller buffer fails.
int copy_out(std::u16string const& text, LPWSTR buffer, int capacity)
{
    // Counts the terminator as well as the text, so "1,234" needs 6 characters, and an empty
    // result still returns 1. That keeps 0 free to mean failure for the calls that return this
    // value.
    int needed = static_cast<int>(text.size()) + 1;
    // This test has to come before the size comparison, since a capacity of 0 would otherwise
    // count as too small and fail. The buffer may be null here and is not touched.
    if (capacity == 0)
        return needed;
    // The check comes before any write, so a caller whose buffer is too small finds it unchanged
    // rather than holding a cut-off text.
    if (capacity < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}

bool bad_buffer(LPWSTR buffer, int capacity)
{
    // A null buffer is accepted together with size 0, because that pair is the size query answered
    // by copy_out. Callers run this check first, so later code can write to the buffer whenever
    // the capacity is above 0.
    return capacity < 0 || (capacity > 0 && buffer == nullptr);
}

std::u16string_view view_of(LPCWSTR text)
{
    // Scans for the terminator, so a null pointer must never get here; callers test the pointer
    // first. The view borrows the caller's characters and owns nothing.
    return std::u16string_view(text);
}

std::shared_ptr<Nls::Locale const> locale_or_fail(LCID locale, DWORD flags)
{
    // Only the LOCALE_NOUSEROVERRIDE bit of the flags is read, which lets GetLocaleInfoW pass its
    // LCType here and the other calls their dwFlags.
    auto result = Nls::locale_for_call(locale, (flags & LOCALE_NOUSEROVERRIDE) != 0);
    // The error code is set here, so a caller that gets null just returns 0.
    if (!result)
        SetLastError(ERROR_INVALID_PARAMETER);
    return result;
}

Nls::CalendarDateTime calendar_of(SYSTEMTIME const& time)
{
    // Leaves out wDayOfWeek and wMilliseconds. A wrong weekday in the caller's SYSTEMTIME
    // therefore has no effect: format_picture works out the day name from year, month and day.
    return Nls::CalendarDateTime { time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
        time.wSecond };
}

SYSTEMTIME time_or_now(SYSTEMTIME const* time)
{
    // A null time pointer is valid input and stands for the current local time, not an error.
    if (time)
        return *time;
    SYSTEMTIME now {};
    GetLocalTime(&now);
    return now;
}

// A NUMBERFMT/CURRENCYFMT's layout fields, checked as the API checks them.
template<typename Format> bool layout_from_format(Format const& format, Nls::NumberLayout& layout)
{
    // Every field is checked before the first one is stored, so a refused format leaves the layout
    // as it was. The fields are unsigned, so the upper bounds are enough.
    if (format.NumDigits > 9 || format.LeadingZero > 1 || !format.lpDecimalSep || !format.lpThousandSep)
        return false;
    layout.digits = format.NumDigits;
    layout.leading_zero = format.LeadingZero != 0;
    // Turns the format's single grouping number into the list of group sizes that lay_out_digits
    // walks.
    layout.grouping = Nls::Grouping::from_format_number(format.Grouping);
    // The layout's separators are strings, so this assignment copies the text and the layout does
    // not depend on the caller's pointers afterwards.
    layout.decimal_separator = view_of(format.lpDecimalSep);
    layout.thousand_separator = view_of(format.lpThousandSep);
    return true;
}

}

WINAPI_BEGIN

LCID WINAPI GetUserDefaultLCID(void)
{
    return Nls::device_locale()->id();
}

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    if (bad_buffer(lpLCData, cchData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // LCType carries LOCALE_NOUSEROVERRIDE among its own bits, so it doubles as the flags
    // argument.
    auto locale = locale_or_fail(Locale, LCType);
    if (!locale)
        return 0;
    bool as_number = (LCType & LOCALE_RETURN_NUMBER) != 0;
    // The modifier bits have to be removed before the lookup; what remains is the bare information
    // type that value() and number() are asked for.
    Nls::InfoType type = LCType & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    auto const* value = locale->value(type);
    // An unknown type and a numeric request for a type that holds text end in the same error. Past
    // this point value is not null, and number() is reached only for numeric types.
    if (!value || (as_number && !Nls::is_numeric_info_type(type))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!as_number)
        return copy_out(*value, lpLCData, cchData);
    // LOCALE_RETURN_NUMBER: the value as a DWORD in the buffer, sized in
    // characters.
    constexpr int needed = sizeof(DWORD) / sizeof(WCHAR);
    // Same buffer rules as copy_out, but without a terminator: with 4-byte DWORDs and 2-byte
    // WCHARs the answer is 2 characters.
    if (cchData == 0)
        return needed;
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD number = static_cast<DWORD>(locale->number(type));
    // Copied bytewise because the buffer is only known to be aligned for WCHAR, while a direct
    // DWORD store could need stricter alignment.
    std::memcpy(lpLCData, &number, sizeof number);
    return needed;
}

int WINAPI GetNumberFormatW(LCID Locale, DWORD dwFlags, LPCWSTR lpValue, const NUMBERFMTW* lpFormat,
    LPWSTR lpNumberStr, int cchNumber)
{
    if (!lpValue || bad_buffer(lpNumberStr, cchNumber)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An explicit format replaces the locale's settings, so combining it with any flag, even
    // LOCALE_NOUSEROVERRIDE, is refused.
    if ((dwFlags & ~LOCALE_NOUSEROVERRIDE) != 0 || (lpFormat && dwFlags != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto locale = locale_or_fail(Locale, dwFlags);
    if (!locale)
        return 0;
    auto value = Nls::DecimalText::parse(view_of(lpValue));
    if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Starts from the locale's pattern; a caller's format then overwrites the whole layout and the
    // negative order. The pattern is a local copy, so nothing changed here reaches the locale.
    Nls::NumberPattern pattern = Nls::number_pattern_of(*locale);
    if (lpFormat) {
        if (!layout_from_format(*lpFormat, pattern.layout) || lpFormat->NegativeOrder > 4) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        pattern.negative_order = lpFormat->NegativeOrder;
    }
    return copy_out(Nls::format_number(*value, pattern), lpNumberStr, cchNumber);
}

int WINAPI GetCurrencyFormatW(LCID Locale, DWORD dwFlags, LPCWSTR lpValue, const CURRENCYFMTW* lpFormat,
    LPWSTR lpCurrencyStr, int cchCurrency)
{
    if (!lpValue || bad_buffer(lpCurrencyStr, cchCurrency)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~LOCALE_NOUSEROVERRIDE) != 0 || (lpFormat && dwFlags != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto locale = locale_or_fail(Locale, dwFlags);
    if (!locale)
        return 0;
    auto value = Nls::DecimalText::parse(view_of(lpValue));
    if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Nls::CurrencyPattern pattern = Nls::currency_pattern_of(*locale);
    if (lpFormat) {
        // layout_from_format runs first and may already have filled the layout when a later test
        // fails. That does no harm, since the local pattern is dropped on return.
        if (!layout_from_format(*lpFormat, pattern.layout) || lpFormat->NegativeOrder > 15
            || lpFormat->PositiveOrder > 3 || !lpFormat->lpCurrencySymbol) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The range checks above keep both orders within the cases that format_currency lists, so
        // its default branches are not needed for a caller's format.
        pattern.negative_order = lpFormat->NegativeOrder;
        pattern.positive_order = lpFormat->PositiveOrder;
        pattern.symbol = view_of(lpFormat->lpCurrencySymbol);
    }
    return copy_out(Nls::format_currency(*value, pattern), lpCurrencyStr, cchCurrency);
}

int WINAPI GetDateFormatW(
    LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr, int cchDate)
{
    if (bad_buffer(lpDateStr, cchDate)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr DWORD known = LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH
        | DATE_USE_ALT_CALENDAR | DATE_LTRREADING | DATE_RTLREADING;
    DWORD picture_flags = dwFlags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
    // Clearing the lowest set bit leaves something only if at least two were set: 3 & 2 is 2, so
    // two pictures were asked for, while 2 & 1 is 0.
    bool several_pictures = picture_flags != 0 && (picture_flags & (picture_flags - 1)) != 0;
    bool both_directions = (dwFlags & DATE_LTRREADING) && (dwFlags & DATE_RTLREADING);
    if ((dwFlags & ~known) || several_pictures || both_directions || (lpFormat && picture_flags)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto locale = locale_or_fail(Locale, dwFlags);
    if (!locale)
        return 0;
    SYSTEMTIME date = time_or_now(lpDate);
    // Only the date fields are checked. The time fields may hold anything, because the date
    // picture below never prints them.
    if (!Nls::is_valid_date(date.wYear, date.wMonth, date.wDay)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string picture;
    // The caller's picture wins; otherwise the flag picks one of the locale's pictures, and with
    // no picture flag the short date is used.
    if (lpFormat)
        picture = view_of(lpFormat);
    else if (dwFlags & DATE_LONGDATE)
        picture = *locale->value(LOCALE_SLONGDATE);
    else if (dwFlags & DATE_YEARMONTH)
        picture = *locale->value(LOCALE_SYEARMONTH);
    else
        picture = *locale->value(LOCALE_SSHORTDATE);
    // With PictureLetters::Date, time letters such as h or m are copied to the output as plain
    // text.
    auto formatted = Nls::format_picture(picture, calendar_of(date), *locale, Nls::PictureLetters::Date);
    return copy_out(formatted.text, lpDateStr, cchDate);
}

int WINAPI GetTimeFormatW(
    LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr, int cchTime)
{
    if (bad_buffer(lpTimeStr, cchTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    constexpr DWORD known = LOCALE_NOUSEROVERRIDE | TIME_NOMINUTESORSECONDS | TIME_NOSECONDS
        | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
    // The TIME_ flags may go with a caller's picture, since they act on the parsed tokens whatever
    // the picture's source. Only LOCALE_NOUSEROVERRIDE is refused there.
    if ((dwFlags & ~known) || (lpFormat && (dwFlags & LOCALE_NOUSEROVERRIDE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    auto locale = locale_or_fail(Locale, dwFlags);
    if (!locale)
        return 0;
    SYSTEMTIME time = time_or_now(lpTime);
    // Milliseconds are range-checked although no picture letter prints them, so 1000 fails the
    // call.
    if (!Nls::is_valid_time(time.wHour, time.wMinute, time.wSecond) || time.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string picture
        = lpFormat ? std::u16string(view_of(lpFormat)) : *locale->value(LOCALE_STIMEFORMAT);
    Nls::TimeOptions options;
    options.no_minutes_or_seconds = dwFlags & TIME_NOMINUTESORSECONDS;
    options.no_seconds = dwFlags & TIME_NOSECONDS;
    options.no_time_marker = dwFlags & TIME_NOTIMEMARKER;
    options.force_24_hour = dwFlags & TIME_FORCE24HOURFORMAT;
    // The date fields play no part, so any date goes.
    Nls::CalendarDateTime when { 2000, 1, 1, time.wHour, time.wMinute, time.wSecond };
    // PictureLetters::Time turns date letters into literal text, which is why the placeholder date
    // above cannot show up in the result.
    auto formatted = Nls::format_picture(picture, when, *locale, Nls::PictureLetters::Time, options);
    return copy_out(formatted.text, lpTimeStr, cchTime);
}

WINAPI_END
