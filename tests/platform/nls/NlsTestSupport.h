// Shared pieces of the regional formatting tests: a fixture that pins the
// device locale, and UTF-16 helpers for readable failure messages.
#pragma once

#include <gtest/gtest.h>
#include <nls/Locale.h>
#include <winbase.h>
#include <windef.h>
#include <winerror.h>
#include <winnls.h>

#include <string>

// Picks one to four bytes for each code point by its range; the euro sign, 20AC, becomes E2 82 AC.
inline std::string utf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair, and ++i takes its second unit: D83D DE00 gives 10000 + (3D <<
        // 10) + 200 = 1F600, in hex. A high surrogate at the very end has no partner and is
        // written as three bytes.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Every test starts from the en-US device locale without overrides.
class NlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Nls::set_device_locale("en-US");
        Nls::clear_device_overrides();
    }
    void TearDown() override { SetUp(); }
};

// ASSERT can't be used in a function that returns a value, so an unknown name records a failure
// and gives 0xFFFF instead of dereferencing null.
inline LCID lcid_of(char const* name)
{
    auto const* locale = Nls::builtin_locale(name);
    EXPECT_NE(locale, nullptr) << name;
    return locale ? locale->id() : 0xFFFF;
}

// Checks nothing, so tests can build invalid dates such as month 13. The weekday and milliseconds
// stay 0.
inline SYSTEMTIME make_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME time {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}
