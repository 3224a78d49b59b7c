// GetDateFormatW and GetTimeFormatW: each locale's short and long dates and
// time, picture strings with quoted literals, the TIME_ flags, midnight and
// noon, invalid dates and times, and the buffer rules.
#include "NlsTestSupport.h"

#include <kernel/CivilTime.h>
#include <kernel/Environment.h>

namespace {

// Formats into a 100-unit buffer and returns the text. A result of 0 records a failure with the
// last error, but the test goes on with "<failed>", so the caller's comparison fails too and a
// buffer that may hold no text is not read.
std::u16string date_text(LCID locale, DWORD flags, SYSTEMTIME const& time, LPCWSTR picture = nullptr)
{
    WCHAR buffer[100];
    int written = GetDateFormatW(locale, flags, &time, picture, buffer, 100);
    EXPECT_GT(written, 0) << "error " << GetLastError();
    return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// The time counterpart of date_text, with the same buffer size and the same "<failed>" result. A
// null picture leaves the layout to the locale and the flags.
std::u16string time_text(LCID locale, DWORD flags, SYSTEMTIME const& time, LPCWSTR picture = nullptr)
{
    WCHAR buffer[100];
    int written = GetTimeFormatW(locale, flags, &time, picture, buffer, 100);
    EXPECT_GT(written, 0) << "error " << GetLastError();
    return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// An hour above 12 and a month below 10 make 12-hour and 24-hour clocks, and one- and two-digit
// months, give different text. make_time leaves wDayOfWeek at 0, which means Sunday, so the
// "Saturday" in the expected texts has to come from the date itself.
SYSTEMTIME const may_14 = make_time(2005, 5, 14, 22, 31, 56); // a Saturday

// One locale's expected texts. The dates and the first two times are for may_14; the last is for
// 00:00, where a leading zero or a 12-hour clock shows.
struct LocaleDateCase {
    char const* locale;
    char16_t const* short_date;
    char16_t const* long_date;
    char16_t const* time;
    char16_t const* time_without_seconds;
    char16_t const* midnight_without_seconds;
};

// Midnight tells apart locales that agree at 22:31: fr-FR gives 00:00 and es-ES 0:00, and an hour
// of 22 can't show whether a leading zero is written.
LocaleDateCase const locale_date_cases[] = {
    { "en-US", u"5/14/2005", u"Saturday, May 14, 2005", u"10:31:56 PM", u"10:31 PM", u"12:00 AM" },
    { "en-GB", u"14/05/2005", u"14 May 2005", u"22:31:56", u"22:31", u"00:00" },
    { "de-DE", u"14.05.2005", u"Samstag, 14. Mai 2005", u"22:31:56", u"22:31", u"00:00" },
    { "fr-FR", u"14/05/2005", u"samedi 14 mai 2005", u"22:31:56", u"22:31", u"00:00" },
    { "es-ES", u"14/05/2005", u"s\u00E1bado, 14 de mayo de 2005", u"22:31:56", u"22:31", u"0:00" },
    { "it-IT", u"14/05/2005", u"sabato 14 maggio 2005", u"22.31.56", u"22.31", u"0.00" },
    { "nl-NL", u"14-5-2005", u"zaterdag 14 mei 2005", u"22:31:56", u"22:31", u"0:00" },
    { "pt-BR", u"14/5/2005", u"s\u00E1bado, 14 de maio de 2005", u"22:31:56", u"22:31", u"0:00" },
    { "sv-SE", u"2005-05-14", u"den 14 maj 2005", u"22:31:56", u"22:31", u"00:00" },
    { "ja-JP", u"2005/05/14", u"2005\u5E745\u670814\u65E5", u"22:31:56", u"22:31", u"0:00" },
};

TEST(NlsDateTimeFormat, EachLocaleWritesItsOwnDatesAndTimes)
{
    SYSTEMTIME const midnight = make_time(2005, 5, 15);
    for (auto const& row : locale_date_cases) {
        LCID locale = lcid_of(row.locale);
        EXPECT_EQ(utf8(date_text(locale, DATE_SHORTDATE, may_14)), utf8(row.short_date)) << row.locale;
        // Flags 0 without a picture must give the same text as DATE_SHORTDATE.
        EXPECT_EQ(utf8(date_text(locale, 0, may_14)), utf8(row.short_date))
            << row.locale << " default picture";
        EXPECT_EQ(utf8(date_text(locale, DATE_LONGDATE, may_14)), utf8(row.long_date)) << row.locale;
        EXPECT_EQ(utf8(time_text(locale, 0, may_14)), utf8(row.time)) << row.locale;
        EXPECT_EQ(utf8(time_text(locale, TIME_NOSECONDS, may_14)), utf8(row.time_without_seconds))
            << row.locale;
        EXPECT_EQ(utf8(time_text(locale, TIME_NOSECONDS, midnight)), utf8(row.midnight_without_seconds))
            << row.locale;
    }
}

// LOCALE_USER_DEFAULT follows the device locale, and a plain TEST does not pin it. The en-US texts
// expected here hold only while the device is at en-US without overrides, so a test that changes
// either has to put it back.
TEST(NlsDateTimeFormat, TimeFlags)
{
    struct Case {
        DWORD flags;
        SYSTEMTIME time;
        char16_t const* expected;
    };
    // Dropping the seconds drops the separator before them too, and with both flags set
    // TIME_NOMINUTESORSECONDS wins, giving "10 PM". On the 12-hour clock hour 0 is written 12 with
    // AM and hour 12 is written 12 with PM. 11:59:59 becomes 11:59, so the seconds are cut and not
    // rounded. Forced to 24 hours, midnight is "0:00", because the picture's single h asks for no
    // leading zero.
    Case const cases[] = {
        { 0, may_14, u"10:31:56 PM" },
        { TIME_NOSECONDS, may_14, u"10:31 PM" },
        { TIME_NOMINUTESORSECONDS, may_14, u"10 PM" },
        { TIME_NOMINUTESORSECONDS | TIME_NOSECONDS, may_14, u"10 PM" },
        { TIME_NOTIMEMARKER, may_14, u"10:31:56" },
        { TIME_NOTIMEMARKER | TIME_NOSECONDS, may_14, u"10:31" },
        // Forcing 24 hours changes the hour only; the marker stays unless
        // it is asked away too.
        { TIME_FORCE24HOURFORMAT, may_14, u"22:31:56 PM" },
        { TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, may_14, u"22:31:56" },
        { TIME_NOSECONDS, make_time(2005, 5, 14, 0, 0, 0), u"12:00 AM" },
        { TIME_NOSECONDS, make_time(2005, 5, 14, 12, 0, 0), u"12:00 PM" },
        { TIME_NOSECONDS, make_time(2005, 5, 14, 0, 5, 0), u"12:05 AM" },
        { TIME_NOSECONDS, make_time(2005, 5, 14, 11, 59, 59), u"11:59 AM" },
        { TIME_NOSECONDS | TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, make_time(2005, 5, 14, 0, 0, 0),
            u"0:00" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(utf8(time_text(LOCALE_USER_DEFAULT, row.flags, row.time)), utf8(row.expected)) << row.flags;
}

TEST(NlsDateTimeFormat, DatePictures)
{
    struct Case {
        char16_t const* picture;
        char16_t const* expected;
    };
    // A run of one letter is one field: d and dd are the day's number, ddd the short name, and
    // longer runs, even ddddd, the full name. Quoted letters are literal, and a doubled quote
    // inside them gives one quote, as in o'clock. In ''yy'' each doubled quote stands outside
    // quoted text, so it writes a quote and leaves yy a field: '05'. A quote that is not closed
    // runs to the picture's end.
    Case const cases[] = {
        { u"d", u"14" },
        { u"dd", u"14" },
        { u"ddd", u"Sat" },
        { u"dddd", u"Saturday" },
        { u"ddddd", u"Saturday" },
        { u"M", u"5" },
        { u"MM", u"05" },
        { u"MMM", u"May" },
        { u"MMMM", u"May" },
        { u"y", u"5" },
        { u"yy", u"05" },
        { u"yyyy", u"2005" },
        { u"gg", u"A.D." },
        { u"'Today is' dddd", u"Today is Saturday" },
        { u"d 'o''clock'", u"14 o'clock" },
        { u"''yy''", u"'05'" },
        { u"'ddd' d", u"ddd 14" },
        { u"d 'unterminated", u"14 unterminated" },
        // Time letters are copied by the date call.
        { u"d h:mm tt", u"14 h:mm tt" },
        { u"MM/dd/yy", u"05/14/05" },
        { u"dd / MMMM", u"14 / May" },
        { u"MMMM / yyyy ", u"May / 2005 " },
    };
    for (auto const& row : cases)
        EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, 0, may_14, row.picture)), utf8(row.expected))
            << utf8(row.picture);
}

TEST(NlsDateTimeFormat, TimePictures)
{
    struct Case {
        char16_t const* picture;
        char16_t const* expected;
    };
    // Hour, minute and second are all below 10, so that one-letter and two-letter fields differ: 7
    // against 07, 4 against 04, 9 against 09.
    SYSTEMTIME const morning = make_time(2005, 5, 14, 7, 4, 9);
    // In the morning h and H agree. t writes only the first character of the marker, tt the whole
    // of it.
    Case const cases[] = {
        { u"h", u"7" },
        { u"hh", u"07" },
        { u"H", u"7" },
        { u"HH", u"07" },
        { u"m:s", u"4:9" },
        { u"mm:ss", u"04:09" },
        { u"t", u"A" },
        { u"tt", u"AM" },
        { u"hh 'h' mm", u"07 h 04" },
        // Date letters are copied by the time call.
        { u"d HH", u"d 07" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(utf8(time_text(LOCALE_USER_DEFAULT, 0, morning, row.picture)), utf8(row.expected))
            << utf8(row.picture);
}

TEST(NlsDateTimeFormat, DayOfWeekIsComputedNotRead)
{
    SYSTEMTIME wrong_weekday = may_14;
    // 2 is Tuesday, as SYSTEMTIME counts from Sunday at 0, so a formatter that read the field
    // would write "Tuesday" here.
    wrong_weekday.wDayOfWeek = 2;
    EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, 0, wrong_weekday, u"dddd")), "Saturday");
    // 2000 is a leap year because it is divisible by 400; with the century rule alone this date
    // would not exist.
    EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, 0, make_time(2000, 2, 29), u"dddd")), "Tuesday");
    // The earliest date accepted: the day before it, 1600-12-31, is among the invalid dates of the
    // next test.
    EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, 0, make_time(1601, 1, 1), u"dddd")), "Monday");
}

TEST(NlsDateTimeFormat, InvalidDatesAndTimesFail)
{
    // 2005 is not divisible by 4, and 1900 is divisible by 100 but not by 400, so neither has a 29
    // February. The other rows step over one end of the months, of a month's days or of the
    // supported years.
    SYSTEMTIME const bad_dates[] = {
        make_time(2005, 2, 29),
        make_time(1900, 2, 29),
        make_time(2005, 13, 1),
        make_time(2005, 0, 1),
        make_time(2005, 4, 31),
        make_time(2005, 5, 0),
        make_time(1600, 12, 31),
    };
    WCHAR buffer[100];
    for (auto const& date : bad_dates) {
        // Cleared on each round, so that the error read below can't be one left by the row before.
        SetLastError(0);
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, 100), 0)
            << date.wYear << "-" << date.wMonth << "-" << date.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The same day and month as the first bad date, but in a leap year, so it must pass: the
    // refusal above is about the year.
    SYSTEMTIME const leap_day = make_time(2004, 2, 29);
    EXPECT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &leap_day, nullptr, buffer, 100), 0);

    // Each has one field just past its end on a valid date. Hour 24 is not taken as the end of the
    // day, nor second 60 as a leap second.
    SYSTEMTIME const bad_times[] = { make_time(2005, 5, 14, 24, 0, 0), make_time(2005, 5, 14, 0, 60, 0),
        make_time(2005, 5, 14, 0, 0, 60) };
    for (auto const& time : bad_times) {
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, 100), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The time call reads no date field.
    SYSTEMTIME time_only {};
    // Month and day stay 0, values which the date call refuses above.
    time_only.wHour = 9;
    EXPECT_EQ(utf8(time_text(LOCALE_USER_DEFAULT, TIME_NOSECONDS, time_only)), "9:00 AM");
}

TEST(NlsDateTimeFormat, FlagFailures)
{
    WCHAR buffer[100];
    // Gives the last error of a failed call and 0 for a successful one, so that one comparison
    // covers both the result and the reason.
    auto date_error = [&](DWORD flags, LPCWSTR picture) {
        SetLastError(0);
        int result = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &may_14, picture, buffer, 100);
        return result == 0 ? GetLastError() : 0;
    };
    // Two named layouts at once leave no single picture to use, so the combination fails though
    // each flag is valid alone.
    EXPECT_EQ(date_error(DATE_SHORTDATE | DATE_LONGDATE, nullptr), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // The flag asks for the locale's picture while the caller passes one of its own. That counts
    // as a flag error, not a parameter error.
    EXPECT_EQ(date_error(DATE_SHORTDATE, u"d"), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(date_error(0x4000, nullptr), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(date_error(DATE_YEARMONTH, nullptr), 0u);
    // The year and month layout leaves out the day, and the comma belongs to the en-US picture.
    EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, DATE_YEARMONTH, may_14)), "May, 2005");
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0x100, &may_14, nullptr, buffer, 100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    SetLastError(0);
    // A locale the device doesn't have is a parameter error, unlike the flag errors above.
    EXPECT_EQ(GetDateFormatW(0x0401, 0, &may_14, nullptr, buffer, 100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(NlsDateTimeFormat, BufferRules)
{
    // "5/14/2005" is 9 characters, 10 with the terminator.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &may_14, nullptr, nullptr, 0), 10);
    WCHAR buffer[16];
    // The filler shows a write past the given size: with a size of 9, index 9 is the first unit
    // the call may not touch.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(0);
    // Nine units would hold the text but not its terminator, so the call has to fail.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &may_14, nullptr, buffer, 9), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[9], u'#');
    // The result counts the terminator, just as the size query with a null buffer does, so a
    // caller can allocate what the query returned and pass that size back.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &may_14, nullptr, buffer, 10), 10);
    EXPECT_EQ(utf8(buffer), "5/14/2005");

    // "10:31 PM" is 8 characters, 9 with the terminator, so the 8 units given below are one too
    // few.
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &may_14, nullptr, nullptr, 0), 9);
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &may_14, nullptr, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The device clock stopped at a known instant, its zone UTC+2.
class StoppedClock final : public Kernel::Clock {
public:
    // The fixed instant is 20:31:56 UTC, which to_local moves to 22:31:56, the time of may_14. The
    // result of ticks_from_civil is dereferenced without a check, so the date set here has to be
    // one it can convert.
    Kernel::Ticks utc_now() const override
    {
        Kernel::CivilTime utc;
        utc.year = 2005;
        utc.month = 5;
        utc.day = 14;
        utc.hour = 20;
        utc.minute = 31;
        utc.second = 56;
        return *Kernel::ticks_from_civil(utc);
    }
    Kernel::Ticks to_local(Kernel::Ticks utc) const override
    {
        // Two hours of 3600 seconds, in ticks. The offset is the same for every instant, so no
        // daylight saving rule can shift the expected time.
        return utc + 2 * 3600 * Kernel::ticks_per_second;
    }
};

TEST(NlsDateTimeFormat, NoTimeGivenMeansTheDevicesLocalTimeNow)
{
    StoppedClock clock;
    // The clock is a local object and set_clock takes its address, so it must be taken out again
    // before this test returns.
    Kernel::set_clock(&clock);
    WCHAR date[100];
    WCHAR time[100];
    int date_written = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, date, 100);
    int time_written = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 100);
    // Done before the assertions: a failing ASSERT_GT returns at once and would leave later tests
    // with a pointer to a destroyed clock.
    Kernel::set_clock(nullptr);
    ASSERT_GT(date_written, 0);
    ASSERT_GT(time_written, 0);
    EXPECT_EQ(utf8(date), "Saturday, May 14, 2005");
    // 20:31:56 UTC plus two hours. The date is the same in both zones, so only this line shows
    // that local time was used.
    EXPECT_EQ(utf8(time), "10:31:56 PM");
}

// Overrides belong to the device and outlast a call, so this test uses the fixture, which clears
// them for the tests that follow.
TEST_F(NlsTest, OverriddenPicturesApplyToTheUserDefault)
{
    ASSERT_TRUE(Nls::set_device_override(LOCALE_SSHORTDATE, u"yyyy-MM-dd"));
    ASSERT_TRUE(Nls::set_device_override(LOCALE_STIMEFORMAT, u"HH:mm:ss"));
    EXPECT_EQ(utf8(date_text(LOCALE_USER_DEFAULT, DATE_SHORTDATE, may_14)), "2005-05-14");
    // The flag works on the overridden picture as well: HH:mm:ss loses its seconds and the
    // separator before them, and it has no marker to write.
    EXPECT_EQ(utf8(time_text(LOCALE_USER_DEFAULT, TIME_NOSECONDS, may_14)), "22:31");
    // LOCALE_NOUSEROVERRIDE passes over the override and brings back the built-in M/d/yyyy.
    EXPECT_EQ(
        utf8(date_text(LOCALE_USER_DEFAULT, DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, may_14)), "5/14/2005");
}

}
