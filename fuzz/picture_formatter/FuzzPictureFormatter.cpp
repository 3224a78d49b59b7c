// Feeds arbitrary pictures, dates, times and flags to the locale picture
// formatter through GetDateFormatW and GetTimeFormatW, and checks the buffer
// contract: a size-0 call reports the length, a buffer of exactly that size
// gets the same text, one character less fails with ERROR_INSUFFICIENT_BUFFER
// and writes nothing past its end.
#include <windows.h>
#include <winnls.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <nls/Locale.h>
#include <nls/PictureFormatter.h>

#include <FuzzRequire.h>

using Formatter = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

static void checkCall(Formatter format, DWORD flags, SYSTEMTIME const& time, LPCWSTR picture)
{
    int needed = format(LOCALE_USER_DEFAULT, flags, &time, picture, nullptr, 0);
    if (needed == 0)
        return; // refused (an impossible date, bad flags): nothing to compare
    require(needed > 0 && needed < (1 << 20));
    // One guard character past the end shows any write beyond the size.
    std::vector<WCHAR> exact(static_cast<size_t>(needed) + 1, u'\x7777');
    require(format(LOCALE_USER_DEFAULT, flags, &time, picture, exact.data(), needed) == needed);
    require(exact[static_cast<size_t>(needed) - 1] == 0);
    require(exact[static_cast<size_t>(needed)] == u'\x7777');
    if (needed == 1)
        return; // a size of 0 would ask for the length again
    std::vector<WCHAR> small(static_cast<size_t>(needed), u'\x7777');
    SetLastError(0);
    require(format(LOCALE_USER_DEFAULT, flags, &time, picture, small.data(), needed - 1) == 0);
    require(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    require(small[static_cast<size_t>(needed) - 1] == u'\x7777');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 20)
        return 0;
    static bool ready = [] {
        Nls::set_device_locale("en-US");
        return true;
    }();
    (void)ready;
    auto const locales = Nls::builtin_locale_names();
    if (!locales.empty())
        Nls::set_device_locale(locales[data[0] % locales.size()]);

    SYSTEMTIME time;
    memcpy(&time, data + 1, sizeof(time));
    // Mostly plausible dates, sometimes anything.
    if (data[17] & 1) {
        time.wYear = static_cast<WORD>(1601 + time.wYear % 9000);
        time.wMonth = static_cast<WORD>(1 + time.wMonth % 12);
        time.wDay = static_cast<WORD>(1 + time.wDay % 31);
        time.wHour %= 24;
        time.wMinute %= 60;
        time.wSecond %= 60;
        time.wMilliseconds %= 1000;
    }
    DWORD dateFlags = data[18] & 0x0F;
    DWORD timeFlags = data[19] & 0x0F;

    std::vector<WCHAR> picture;
    for (size_t i = 20; i + 1 < size; i += 2)
        picture.push_back(static_cast<WCHAR>(data[i] | data[i + 1] << 8));
    picture.push_back(0);
    bool usePicture = data[17] & 2;
    // A picture and a format flag together are refused; without a picture
    // the locale's own picture is used.
    checkCall(GetDateFormatW, usePicture ? 0 : dateFlags, time, usePicture ? picture.data() : nullptr);
    checkCall(GetTimeFormatW, usePicture ? timeFlags & 0x0F : timeFlags, time,
        usePicture ? picture.data() : nullptr);

    // The formatter itself, as the date-time picker uses it: field spans lie
    // inside the text, in order.
    Nls::CalendarDateTime when { time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond };
    if (Nls::is_valid_date(when.year, when.month, when.day)
        && Nls::is_valid_time(when.hour, when.minute, when.second)) {
        std::u16string_view text(picture.data(), picture.size() - 1);
        auto formatted
            = Nls::format_picture(text, when, *Nls::device_locale(), Nls::PictureLetters::DateAndTime);
        size_t end = 0;
        for (auto const& span : formatted.fields) {
            require(span.start >= end);
            require(span.start + span.length <= formatted.text.size());
            end = span.start + span.length;
        }
    }
    return 0;
}
