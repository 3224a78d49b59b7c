/*
 * Both functions format for the user's locale into a zeroed 128-character buffer; a failing call,
 * such as one whose text does not fit, gives an empty string.
 */
#include "DateTimeText.h"

namespace Device {

std::u16string date_text(SYSTEMTIME const& time, DWORD flags)
{
    WCHAR buffer[128] {};
    if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer, 128) <= 0)
        return {};
    return buffer;
}

std::u16string time_text(SYSTEMTIME const& time)
{
    WCHAR buffer[128] {};
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, buffer, 128) <= 0)
        return {};
    return buffer;
}

}
