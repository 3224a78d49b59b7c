// GetLocaleInfoW and the device's regional settings: the values each
// built-in locale reports, the buffer rules, and how the device chooses its
// locale and overrides from the command line, the settings file and LANG.
#include "NlsTestSupport.h"

#include <TemporaryFolder.h>
#include <nls/DeviceSettings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

// Reads locale values through GetLocaleInfoW, then checks how the device settles on its own
// locale. The NlsDeviceSettings fixture gives each test an empty settings folder and puts LANG
// back afterwards, because configure_device_locale depends on both. Tests set LANG or write the
// settings file first, call configure_device_locale, and then look at device_locale or at
// formatted output.
std::u16string info(LCID locale, LCTYPE type)
{
    WCHAR buffer[100];
    int written = GetLocaleInfoW(locale, type, buffer, 100);
    EXPECT_GT(written, 0) << "type " << type << " error " << GetLastError();
    return written > 0 ? std::u16string(buffer) : u"<failed>";
}

TEST(NlsLocaleInfo, ReportsEachLocalesValues)
{
    struct Case {
        char const* locale;
        LCTYPE type;
        char16_t const* expected;
    };
    Case const cases[] = {
        { "en-US", LOCALE_SCURRENCY, u"$" },
        { "en-US", LOCALE_ICURRENCY, u"0" },
        { "en-US", LOCALE_INEGCURR, u"0" },
        { "en-US", LOCALE_SSHORTDATE, u"M/d/yyyy" },
        { "en-US", LOCALE_STIMEFORMAT, u"h:mm:ss tt" },
        { "en-US", LOCALE_SGROUPING, u"3;0" },
        { "en-US", LOCALE_SDAYNAME1, u"Monday" },
        { "en-US", LOCALE_SABBREVMONTHNAME12, u"Dec" },
        { "en-US", LOCALE_SNAME, u"en-US" },
        { "de-DE", LOCALE_ICURRENCY, u"3" },
        { "de-DE", LOCALE_INEGCURR, u"8" },
        { "de-DE", LOCALE_SDECIMAL, u"," },
        { "de-DE", LOCALE_SMONTHNAME3, u"M\u00E4rz" },
        { "fr-FR", LOCALE_STHOUSAND, u"\u00A0" },
        { "en-GB", LOCALE_SCURRENCY, u"\u00A3" },
        { "ja-JP", LOCALE_ICURRDIGITS, u"0" },
        { "ja-JP", LOCALE_SSHORTDATE, u"yyyy/MM/dd" },
        { "ja-JP", LOCALE_S1159, u"\u5348\u524D" },
        { "sv-SE", LOCALE_SSHORTDATE, u"yyyy-MM-dd" },
    };
    // Both sides are turned into UTF-8 before the comparison, and the locale and type are printed
    // because one failed row does not stop the others.
    for (auto const& row : cases)
        EXPECT_EQ(utf8(info(lcid_of(row.locale), row.type)), utf8(row.expected))
            << row.locale << " " << row.type;
}

TEST(NlsLocaleInfo, BufferRulesAndFailures)
{
    // A null buffer of size 0 asks for the size: "M/d/yyyy" has 8 units, and the terminator makes
    // 9.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SSHORTDATE, nullptr, 0), 9);
    WCHAR buffer[16];
    SetLastError(0);
    // Eight units hold the text but not its terminator, so the call must fail instead of cutting
    // the text short.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SSHORTDATE, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    // An unknown type and an unknown locale are told apart by their error codes: invalid flags
    // here, invalid parameter for the locale below.
    EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0401, LOCALE_SCURRENCY, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    DWORD number = 0;
    // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD. Sizes still count WCHARs, so 4
    // bytes are passed as 2 and 2 is returned.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_INEGCURR | LOCALE_RETURN_NUMBER,
                  reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)),
        2);
    EXPECT_EQ(number, 8u);
}

class NlsDeviceSettings : public NlsTest {
protected:
    // LANG is saved before a test can change it, since the environment belongs to the whole
    // process.
    void SetUp() override
    {
        NlsTest::SetUp();
        m_folder = m_temporary.path();
        if (char const* lang = std::getenv("LANG"))
            m_saved_lang = lang;
    }
    void TearDown() override
    {
        // A variable that was not set is removed again, not left as an empty string; the optional
        // keeps the two cases apart.
        if (m_saved_lang)
            setenv("LANG", m_saved_lang->c_str(), 1);
        else
            unsetenv("LANG");
        NlsTest::TearDown();
    }
    // The stream is a temporary, so the file is closed and complete when the statement ends. A
    // second call replaces the earlier contents.
    void write_settings(char const* text) { std::ofstream(m_folder / Nls::settings_file_name) << text; }

    TemporaryFolder m_temporary { "nls" };
    std::filesystem::path m_folder;
    std::optional<std::string> m_saved_lang;
};

TEST_F(NlsDeviceSettings, LangNamesTheLocaleWhenKnown)
{
    // The encoding after the dot and the modifier after the @ are dropped, and the underscore
    // becomes a hyphen. A name that matches no built-in locale gives no value.
    EXPECT_EQ(Nls::locale_name_from_lang("de_DE.UTF-8"), "de-DE");
    EXPECT_EQ(Nls::locale_name_from_lang("sv_SE"), "sv-SE");
    EXPECT_EQ(Nls::locale_name_from_lang("fr_FR.UTF-8@euro"), "fr-FR");
    EXPECT_EQ(Nls::locale_name_from_lang("C.UTF-8"), std::nullopt);
    EXPECT_EQ(Nls::locale_name_from_lang("pl_PL.UTF-8"), std::nullopt);

    setenv("LANG", "it_IT.UTF-8", 1);
    ASSERT_TRUE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    EXPECT_EQ(Nls::device_locale()->name(), "it-IT");
    // With no command line value, no settings file and no usable LANG, the device ends up with
    // en-US, and the it-IT set before does not linger.
    setenv("LANG", "C.UTF-8", 1);
    ASSERT_TRUE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    EXPECT_EQ(Nls::device_locale()->name(), "en-US");
}

TEST_F(NlsDeviceSettings, CommandLineBeatsSettingsFileBeatsLang)
{
    // All three sources name different locales, so the result shows which one won.
    setenv("LANG", "it_IT.UTF-8", 1);
    write_settings("# regional settings\nlocale=ja-JP\n");
    ASSERT_TRUE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    EXPECT_EQ(Nls::device_locale()->name(), "ja-JP");
    ASSERT_TRUE(Nls::configure_device_locale(std::string("nl-NL"), m_folder).ok);
    EXPECT_EQ(Nls::device_locale()->name(), "nl-NL");
}

TEST_F(NlsDeviceSettings, OverridesComeFromTheSettingsFile)
{
    // A key may be written with or without the LOCALE_ prefix and with spaces around the equals
    // sign. The screen line belongs to another setting and must not make the file fail.
    write_settings(
        "locale=en-US\nlocale.SCURRENCY=\xE2\x82\xAC\nlocale.LOCALE_INEGCURR = 1\nscreen=240x320\n");
    ASSERT_TRUE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    WCHAR buffer[100];
    // Negative currency format 1 puts the minus before the symbol, and en-US gives two decimals,
    // so -3.5 becomes a minus, the euro sign and 3.50.
    ASSERT_GT(GetCurrencyFormatW(LOCALE_USER_DEFAULT, 0, u"-3.5", nullptr, buffer, 100), 0);
    EXPECT_EQ(utf8(buffer), utf8(u"-\u20AC3.50"));
}

TEST_F(NlsDeviceSettings, BadSettingsStopWithAClearMessageAndChangeNothing)
{
    // A locale other than the en-US fallback is set first, so that a failed call which reset the
    // device would be noticed.
    Nls::set_device_locale("de-DE");
    auto result = Nls::configure_device_locale(std::string("xx-XX"), m_folder);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("xx-XX"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("en-US, en-GB, de-DE"), std::string::npos) << result.error;
    EXPECT_EQ(Nls::device_locale()->name(), "de-DE");

    // The fr-FR on the command line is valid, but the bad override must stop it too: nothing is
    // applied until everything has been checked.
    write_settings("locale.INEGCURR=99\n");
    result = Nls::configure_device_locale(std::string("fr-FR"), m_folder);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("INEGCURR"), std::string::npos) << result.error;
    EXPECT_EQ(Nls::device_locale()->name(), "de-DE");

    write_settings("locale.NOSUCHTHING=1\n");
    EXPECT_FALSE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    write_settings("just some words\n");
    EXPECT_FALSE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
    // The byte FF cannot occur in UTF-8, so the strict reading refuses the file.
    write_settings("locale.SCURRENCY=\xFF\n");
    EXPECT_FALSE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
}

TEST_F(NlsDeviceSettings, OnlyARegularSettingsFileOfASensibleSizeIsRead)
{
    // A FIFO would block the start for ever and a link to /dev/zero would
    // never end: each is refused at once with a message.
    auto file = m_folder / Nls::settings_file_name;
    struct Case {
        char const* name;
        std::function<void()> make;
        char const* said;
    } const cases[] = {
        { "a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "not a regular file" },
        { "a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "settings" },
        { "too large", [&] { std::ofstream(file) << std::string(100 * 1024, '#'); },
            "larger than a settings file" },
    };
    for (auto const& c : cases) {
        // The previous row's file has to go first: mkfifo fails on an existing name, and a stream
        // opened on the link would write to its target. Removing a link leaves the target alone.
        std::filesystem::remove(file);
        c.make();
        auto result = Nls::configure_device_locale(std::nullopt, m_folder);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find(c.said), std::string::npos) << c.name << ": " << result.error;
    }
    // A missing settings file is no error, unlike one that is present but cannot be used.
    std::filesystem::remove(file);
    EXPECT_TRUE(Nls::configure_device_locale(std::nullopt, m_folder).ok);
}

}
