// The built-in locales with the NLS values the device's era of Windows gave
// them: currency, number, date and time settings and the calendar names.
#include "Locale.h"

#include <winnls.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace Nls {

namespace {

    // One setting as it stands in the source table: the LOCALE_ constant that names it and its
    // text. Number-like settings are kept as text too, so two decimal digits are u"2" and not 2.
    // The struct is plain data with no constructor, which is what lets the tables below be written
    // as bare { constant, text } pairs.
    struct Entry {
        // The key that build hands to Locale::set_value. It is one of the LOCALE_ constants from
        // winnls.h, so a table row and the NLS constant it answers for share one number.
        InfoType type;
        // Points at a string literal, which lives as long as the program. Copying an Entry
        // therefore copies just the pointer, and no one has to free it. Text built at run time
        // must not be put here unless it outlives the table.
        char16_t const* value;
    };

    // The source form of one locale, which build turns into a Locale. The members are filled by
    // position in definitions(), so their order here is part of the table's format: swapping two
    // members of the same type, such as months and abbreviated_months, would still compile and
    // silently exchange their texts.
    struct Definition {
        // The locale's name in language-country form, such as "en-US". It must stay plain ASCII,
        // because build widens it to UTF-16 one char at a time and the lookup by name compares it
        // byte by byte.
        char const* name;
        // The 16-bit language identifier, with no sort identifier above it. The lookup by id masks
        // its argument to 16 bits before comparing, so an entry with higher bits set could never
        // be found by id.
        LocaleId id;
        // The settings in which this locale differs from common_values() or which have no common
        // value. A setting left out here keeps the common one: de-DE has no LOCALE_SLIST row and
        // so gets u";", while en-US names its own u",".
        std::vector<Entry> values;
        // January first, as LOCALE_SMONTHNAME1 is January. Twelve names must be given: a shorter
        // list still compiles and leaves null pointers at the end, which build would pass on as
        // texts.
        std::array<char16_t const*, 12> months;
        // In the same order as months, with the same need for all twelve. The spelling is per
        // locale and not a cut of the full name: German March is Mrz, and French keeps mars whole
        // but writes janv. with its full stop.
        std::array<char16_t const*, 12> abbreviated_months;
        // Monday first, as LOCALE_SDAYNAME1 is Monday.
        std::array<char16_t const*, 7> days;
        // Parallel to days, so index 0 is Monday and index 6 is Sunday. This differs from
        // Kernel::CivilTime, where 0 is Sunday: a day of the week d from there is index (d + 6) %
        // 7 here, so Sunday 0 becomes 6 and Monday 1 becomes 0.
        std::array<char16_t const*, 7> abbreviated_days;
        // The text for the era after the year 1, such as A.D. or n. Chr. It has a member of its
        // own and not a row in values because build gives it to the Locale through set_era_name,
        // outside the LOCALE_ constants.
        char16_t const* era;
        // Month names in the form used beside a day number, for languages that inflect them. It is
        // a vector and not an array so that it can be empty, which means that the locale has no
        // separate forms. The default initialiser lets a definition end after its era text.
        std::vector<char16_t const*> genitive_months {};
    };

    // Values every built-in locale shares unless its definition says otherwise.
    std::vector<Entry> const& common_values()
    {
        // Built on the first call and kept, since build reads it once for each locale. The rows
        // are defaults and not rules: ja-JP replaces the currency digits with u"0" as the yen is
        // written without decimals, and en-US replaces the u"1" of LOCALE_ITIME with u"0" for its
        // 12-hour clock. Changing a row here changes each locale that does not name the setting
        // itself, so check the definitions before editing one.
        static std::vector<Entry> const values {
            { LOCALE_IDIGITS, u"2" },
            { LOCALE_ILZERO, u"1" },
            { LOCALE_INEGNUMBER, u"1" },
            { LOCALE_SGROUPING, u"3;0" },
            { LOCALE_SMONGROUPING, u"3;0" },
            { LOCALE_ICURRDIGITS, u"2" },
            { LOCALE_IINTLCURRDIGITS, u"2" },
            { LOCALE_SPOSITIVESIGN, u"" },
            { LOCALE_SNEGATIVESIGN, u"-" },
            { LOCALE_S1159, u"" },
            { LOCALE_S2359, u"" },
            { LOCALE_STIME, u":" },
            { LOCALE_ITIME, u"1" },
            { LOCALE_ITLZERO, u"1" },
            { LOCALE_ICENTURY, u"1" },
            { LOCALE_IDAYLZERO, u"1" },
            { LOCALE_IMONLZERO, u"1" },
            { LOCALE_IMEASURE, u"0" },
            { LOCALE_SLIST, u";" },
            { LOCALE_ICALENDARTYPE, u"1" },
            { LOCALE_IFIRSTDAYOFWEEK, u"0" },
            { LOCALE_IFIRSTWEEKOFYEAR, u"0" },
            { LOCALE_IDEFAULTCODEPAGE, u"850" },
            { LOCALE_IDEFAULTANSICODEPAGE, u"1252" },
            { LOCALE_SNATIVEDIGITS, u"0123456789" },
        };
        // The reference stays valid after the return because the vector is static, so build can
        // loop over it without a copy.
        return values;
    }

    // Returns the whole source table by value. Its one caller is the initialiser in table(), which
    // runs once, so the vectors made here are freed again as soon as the locales are built from
    // them.
    std::vector<Definition> definitions()
    {
        // The order counts: fallback_locale() takes the first entry, so en-US must stay on top.
        // Several settings state one fact twice and must be changed together. For nl-NL the short
        // date d-M-yyyy goes with the separator u"-" and with u"0" for the leading zeros of day
        // and month; for it-IT the time H.mm.ss goes with u"." in LOCALE_STIME. LOCALE_ILANGUAGE
        // repeats the identifier as four hex digits, 0x0C0A as u"0c0a". Text in single quotes
        // inside a picture is copied literally, as in d' de 'MMMM.
        return {
            { "en-US", 0x0409,
                {
                    { LOCALE_SENGLANGUAGE, u"English" },
                    { LOCALE_SENGCOUNTRY, u"United States" },
                    { LOCALE_SNATIVELANGNAME, u"English" },
                    { LOCALE_SNATIVECTRYNAME, u"United States" },
                    { LOCALE_SLANGUAGE, u"English (United States)" },
                    { LOCALE_SCOUNTRY, u"United States" },
                    { LOCALE_SABBREVLANGNAME, u"ENU" },
                    { LOCALE_SABBREVCTRYNAME, u"USA" },
                    { LOCALE_SISO639LANGNAME, u"en" },
                    { LOCALE_SISO3166CTRYNAME, u"US" },
                    { LOCALE_ICOUNTRY, u"1" },
                    { LOCALE_IDEFAULTCOUNTRY, u"1" },
                    { LOCALE_ILANGUAGE, u"0409" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0409" },
                    { LOCALE_IDEFAULTCODEPAGE, u"437" },
                    { LOCALE_SCURRENCY, u"$" },
                    { LOCALE_SINTLSYMBOL, u"USD" },
                    { LOCALE_SENGCURRNAME, u"US Dollar" },
                    { LOCALE_SNATIVECURRNAME, u"US Dollar" },
                    { LOCALE_ICURRENCY, u"0" },
                    { LOCALE_INEGCURR, u"0" },
                    { LOCALE_SDECIMAL, u"." },
                    { LOCALE_STHOUSAND, u"," },
                    { LOCALE_SMONDECIMALSEP, u"." },
                    { LOCALE_SMONTHOUSANDSEP, u"," },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"0" },
                    { LOCALE_ILDATE, u"0" },
                    { LOCALE_SSHORTDATE, u"M/d/yyyy" },
                    { LOCALE_SLONGDATE, u"dddd, MMMM dd, yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM, yyyy" },
                    { LOCALE_STIMEFORMAT, u"h:mm:ss tt" },
                    { LOCALE_ITIME, u"0" },
                    { LOCALE_ITLZERO, u"0" },
                    { LOCALE_IDAYLZERO, u"0" },
                    { LOCALE_IMONLZERO, u"0" },
                    { LOCALE_S1159, u"AM" },
                    { LOCALE_S2359, u"PM" },
                    { LOCALE_IMEASURE, u"1" },
                    { LOCALE_SLIST, u"," },
                    { LOCALE_IFIRSTDAYOFWEEK, u"6" },
                },
                { u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
                    u"September", u"October", u"November", u"December" },
                { u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov",
                    u"Dec" },
                { u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday" },
                { u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun" }, u"A.D." },
            { "en-GB", 0x0809,
                {
                    { LOCALE_SENGLANGUAGE, u"English" },
                    { LOCALE_SENGCOUNTRY, u"United Kingdom" },
                    { LOCALE_SNATIVELANGNAME, u"English" },
                    { LOCALE_SNATIVECTRYNAME, u"United Kingdom" },
                    { LOCALE_SLANGUAGE, u"English (United Kingdom)" },
                    { LOCALE_SCOUNTRY, u"United Kingdom" },
                    { LOCALE_SABBREVLANGNAME, u"ENG" },
                    { LOCALE_SABBREVCTRYNAME, u"GBR" },
                    { LOCALE_SISO639LANGNAME, u"en" },
                    { LOCALE_SISO3166CTRYNAME, u"GB" },
                    { LOCALE_ICOUNTRY, u"44" },
                    { LOCALE_IDEFAULTCOUNTRY, u"44" },
                    { LOCALE_ILANGUAGE, u"0809" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0809" },
                    { LOCALE_SCURRENCY, u"\u00A3" },
                    { LOCALE_SINTLSYMBOL, u"GBP" },
                    { LOCALE_SENGCURRNAME, u"UK Pound Sterling" },
                    { LOCALE_SNATIVECURRNAME, u"Pound Sterling" },
                    { LOCALE_ICURRENCY, u"0" },
                    { LOCALE_INEGCURR, u"1" },
                    { LOCALE_SDECIMAL, u"." },
                    { LOCALE_STHOUSAND, u"," },
                    { LOCALE_SMONDECIMALSEP, u"." },
                    { LOCALE_SMONTHOUSANDSEP, u"," },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"dd/MM/yyyy" },
                    { LOCALE_SLONGDATE, u"dd MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"HH:mm:ss" },
                    { LOCALE_S1159, u"AM" },
                    { LOCALE_S2359, u"PM" },
                    { LOCALE_SLIST, u"," },
                },
                { u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
                    u"September", u"October", u"November", u"December" },
                { u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov",
                    u"Dec" },
                { u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday" },
                { u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun" }, u"A.D." },
            { "de-DE", 0x0407,
                {
                    { LOCALE_SENGLANGUAGE, u"German" },
                    { LOCALE_SENGCOUNTRY, u"Germany" },
                    { LOCALE_SNATIVELANGNAME, u"Deutsch" },
                    { LOCALE_SNATIVECTRYNAME, u"Deutschland" },
                    { LOCALE_SLANGUAGE, u"German (Germany)" },
                    { LOCALE_SCOUNTRY, u"Germany" },
                    { LOCALE_SABBREVLANGNAME, u"DEU" },
                    { LOCALE_SABBREVCTRYNAME, u"DEU" },
                    { LOCALE_SISO639LANGNAME, u"de" },
                    { LOCALE_SISO3166CTRYNAME, u"DE" },
                    { LOCALE_ICOUNTRY, u"49" },
                    { LOCALE_IDEFAULTCOUNTRY, u"49" },
                    { LOCALE_ILANGUAGE, u"0407" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0407" },
                    { LOCALE_SCURRENCY, u"\u20AC" },
                    { LOCALE_SINTLSYMBOL, u"EUR" },
                    { LOCALE_SENGCURRNAME, u"Euro" },
                    { LOCALE_SNATIVECURRNAME, u"Euro" },
                    { LOCALE_ICURRENCY, u"3" },
                    { LOCALE_INEGCURR, u"8" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"." },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"." },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"dd.MM.yyyy" },
                    { LOCALE_SLONGDATE, u"dddd, d. MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"HH:mm:ss" },
                },
                { u"Januar", u"Februar", u"M\u00E4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
                    u"September", u"Oktober", u"November", u"Dezember" },
                { u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov",
                    u"Dez" },
                { u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag" },
                { u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So" }, u"n. Chr." },
            { "fr-FR", 0x040C,
                {
                    { LOCALE_SENGLANGUAGE, u"French" },
                    { LOCALE_SENGCOUNTRY, u"France" },
                    { LOCALE_SNATIVELANGNAME, u"fran\u00E7ais" },
                    { LOCALE_SNATIVECTRYNAME, u"France" },
                    { LOCALE_SLANGUAGE, u"French (France)" },
                    { LOCALE_SCOUNTRY, u"France" },
                    { LOCALE_SABBREVLANGNAME, u"FRA" },
                    { LOCALE_SABBREVCTRYNAME, u"FRA" },
                    { LOCALE_SISO639LANGNAME, u"fr" },
                    { LOCALE_SISO3166CTRYNAME, u"FR" },
                    { LOCALE_ICOUNTRY, u"33" },
                    { LOCALE_IDEFAULTCOUNTRY, u"33" },
                    { LOCALE_ILANGUAGE, u"040c" },
                    { LOCALE_IDEFAULTLANGUAGE, u"040c" },
                    { LOCALE_SCURRENCY, u"\u20AC" },
                    { LOCALE_SINTLSYMBOL, u"EUR" },
                    { LOCALE_SENGCURRNAME, u"Euro" },
                    { LOCALE_SNATIVECURRNAME, u"euro" },
                    { LOCALE_ICURRENCY, u"3" },
                    { LOCALE_INEGCURR, u"8" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"\u00A0" },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"\u00A0" },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"dd/MM/yyyy" },
                    { LOCALE_SLONGDATE, u"dddd d MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"HH:mm:ss" },
                },
                { u"janvier", u"f\u00E9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00FBt",
                    u"septembre", u"octobre", u"novembre", u"d\u00E9cembre" },
                { u"janv.", u"f\u00E9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00FBt",
                    u"sept.", u"oct.", u"nov.", u"d\u00E9c." },
                { u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche" },
                { u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam.", u"dim." }, u"ap. J.-C." },
            { "es-ES", 0x0C0A,
                {
                    { LOCALE_SENGLANGUAGE, u"Spanish" },
                    { LOCALE_SENGCOUNTRY, u"Spain" },
                    { LOCALE_SNATIVELANGNAME, u"espa\u00F1ol" },
                    { LOCALE_SNATIVECTRYNAME, u"Espa\u00F1a" },
                    { LOCALE_SLANGUAGE, u"Spanish (Spain)" },
                    { LOCALE_SCOUNTRY, u"Spain" },
                    { LOCALE_SABBREVLANGNAME, u"ESN" },
                    { LOCALE_SABBREVCTRYNAME, u"ESP" },
                    { LOCALE_SISO639LANGNAME, u"es" },
                    { LOCALE_SISO3166CTRYNAME, u"ES" },
                    { LOCALE_ICOUNTRY, u"34" },
                    { LOCALE_IDEFAULTCOUNTRY, u"34" },
                    { LOCALE_ILANGUAGE, u"0c0a" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0c0a" },
                    { LOCALE_SCURRENCY, u"\u20AC" },
                    { LOCALE_SINTLSYMBOL, u"EUR" },
                    { LOCALE_SENGCURRNAME, u"Euro" },
                    { LOCALE_SNATIVECURRNAME, u"euro" },
                    { LOCALE_ICURRENCY, u"3" },
                    { LOCALE_INEGCURR, u"8" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"." },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"dd/MM/yyyy" },
                    { LOCALE_SLONGDATE, u"dddd, dd' de 'MMMM' de 'yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM' de 'yyyy" },
                    { LOCALE_STIMEFORMAT, u"H:mm:ss" },
                    { LOCALE_ITLZERO, u"0" },
                },
                { u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto",
                    u"septiembre", u"octubre", u"noviembre", u"diciembre" },
                { u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov",
                    u"dic" },
                { u"lunes", u"martes", u"mi\u00E9rcoles", u"jueves", u"viernes", u"s\u00E1bado", u"domingo" },
                { u"lun", u"mar", u"mi\u00E9", u"jue", u"vie", u"s\u00E1b", u"dom" }, u"d.C." },
            { "it-IT", 0x0410,
                {
                    { LOCALE_SENGLANGUAGE, u"Italian" },
                    { LOCALE_SENGCOUNTRY, u"Italy" },
                    { LOCALE_SNATIVELANGNAME, u"italiano" },
                    { LOCALE_SNATIVECTRYNAME, u"Italia" },
                    { LOCALE_SLANGUAGE, u"Italian (Italy)" },
                    { LOCALE_SCOUNTRY, u"Italy" },
                    { LOCALE_SABBREVLANGNAME, u"ITA" },
                    { LOCALE_SABBREVCTRYNAME, u"ITA" },
                    { LOCALE_SISO639LANGNAME, u"it" },
                    { LOCALE_SISO3166CTRYNAME, u"IT" },
                    { LOCALE_ICOUNTRY, u"39" },
                    { LOCALE_IDEFAULTCOUNTRY, u"39" },
                    { LOCALE_ILANGUAGE, u"0410" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0410" },
                    { LOCALE_SCURRENCY, u"\u20AC" },
                    { LOCALE_SINTLSYMBOL, u"EUR" },
                    { LOCALE_SENGCURRNAME, u"Euro" },
                    { LOCALE_SNATIVECURRNAME, u"euro" },
                    { LOCALE_ICURRENCY, u"2" },
                    { LOCALE_INEGCURR, u"9" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"." },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"dd/MM/yyyy" },
                    { LOCALE_SLONGDATE, u"dddd d MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"H.mm.ss" },
                    { LOCALE_STIME, u"." },
                    { LOCALE_ITLZERO, u"0" },
                },
                { u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto",
                    u"settembre", u"ottobre", u"novembre", u"dicembre" },
                { u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov",
                    u"dic" },
                { u"luned\u00EC", u"marted\u00EC", u"mercoled\u00EC", u"gioved\u00EC", u"venerd\u00EC",
                    u"sabato", u"domenica" },
                { u"lun", u"mar", u"mer", u"gio", u"ven", u"sab", u"dom" }, u"d.C." },
            { "nl-NL", 0x0413,
                {
                    { LOCALE_SENGLANGUAGE, u"Dutch" },
                    { LOCALE_SENGCOUNTRY, u"Netherlands" },
                    { LOCALE_SNATIVELANGNAME, u"Nederlands" },
                    { LOCALE_SNATIVECTRYNAME, u"Nederland" },
                    { LOCALE_SLANGUAGE, u"Dutch (Netherlands)" },
                    { LOCALE_SCOUNTRY, u"Netherlands" },
                    { LOCALE_SABBREVLANGNAME, u"NLD" },
                    { LOCALE_SABBREVCTRYNAME, u"NLD" },
                    { LOCALE_SISO639LANGNAME, u"nl" },
                    { LOCALE_SISO3166CTRYNAME, u"NL" },
                    { LOCALE_ICOUNTRY, u"31" },
                    { LOCALE_IDEFAULTCOUNTRY, u"31" },
                    { LOCALE_ILANGUAGE, u"0413" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0413" },
                    { LOCALE_SCURRENCY, u"\u20AC" },
                    { LOCALE_SINTLSYMBOL, u"EUR" },
                    { LOCALE_SENGCURRNAME, u"Euro" },
                    { LOCALE_SNATIVECURRNAME, u"euro" },
                    { LOCALE_ICURRENCY, u"2" },
                    { LOCALE_INEGCURR, u"12" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"." },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"-" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"d-M-yyyy" },
                    { LOCALE_SLONGDATE, u"dddd d MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"H:mm:ss" },
                    { LOCALE_ITLZERO, u"0" },
                    { LOCALE_IDAYLZERO, u"0" },
                    { LOCALE_IMONLZERO, u"0" },
                },
                { u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus",
                    u"september", u"oktober", u"november", u"december" },
                { u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov",
                    u"dec" },
                { u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag", u"zondag" },
                { u"ma", u"di", u"wo", u"do", u"vr", u"za", u"zo" }, u"n.Chr." },
            { "pt-BR", 0x0416,
                {
                    { LOCALE_SENGLANGUAGE, u"Portuguese" },
                    { LOCALE_SENGCOUNTRY, u"Brazil" },
                    { LOCALE_SNATIVELANGNAME, u"Portugu\u00EAs" },
                    { LOCALE_SNATIVECTRYNAME, u"Brasil" },
                    { LOCALE_SLANGUAGE, u"Portuguese (Brazil)" },
                    { LOCALE_SCOUNTRY, u"Brazil" },
                    { LOCALE_SABBREVLANGNAME, u"PTB" },
                    { LOCALE_SABBREVCTRYNAME, u"BRA" },
                    { LOCALE_SISO639LANGNAME, u"pt" },
                    { LOCALE_SISO3166CTRYNAME, u"BR" },
                    { LOCALE_ICOUNTRY, u"55" },
                    { LOCALE_IDEFAULTCOUNTRY, u"55" },
                    { LOCALE_ILANGUAGE, u"0416" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0416" },
                    { LOCALE_SCURRENCY, u"R$" },
                    { LOCALE_SINTLSYMBOL, u"BRL" },
                    { LOCALE_SENGCURRNAME, u"Real" },
                    { LOCALE_SNATIVECURRNAME, u"Real" },
                    { LOCALE_ICURRENCY, u"2" },
                    { LOCALE_INEGCURR, u"9" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"." },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"1" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"d/M/yyyy" },
                    { LOCALE_SLONGDATE, u"dddd, d' de 'MMMM' de 'yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM' de 'yyyy" },
                    { LOCALE_STIMEFORMAT, u"H:mm:ss" },
                    { LOCALE_ITLZERO, u"0" },
                    { LOCALE_IDAYLZERO, u"0" },
                    { LOCALE_IMONLZERO, u"0" },
                    { LOCALE_IFIRSTDAYOFWEEK, u"6" },
                },
                { u"janeiro", u"fevereiro", u"mar\u00E7o", u"abril", u"maio", u"junho", u"julho", u"agosto",
                    u"setembro", u"outubro", u"novembro", u"dezembro" },
                { u"jan", u"fev", u"mar", u"abr", u"mai", u"jun", u"jul", u"ago", u"set", u"out", u"nov",
                    u"dez" },
                { u"segunda-feira", u"ter\u00E7a-feira", u"quarta-feira", u"quinta-feira", u"sexta-feira",
                    u"s\u00E1bado", u"domingo" },
                { u"seg", u"ter", u"qua", u"qui", u"sex", u"s\u00E1b", u"dom" }, u"d.C." },
            { "sv-SE", 0x041D,
                {
                    { LOCALE_SENGLANGUAGE, u"Swedish" },
                    { LOCALE_SENGCOUNTRY, u"Sweden" },
                    { LOCALE_SNATIVELANGNAME, u"svenska" },
                    { LOCALE_SNATIVECTRYNAME, u"Sverige" },
                    { LOCALE_SLANGUAGE, u"Swedish (Sweden)" },
                    { LOCALE_SCOUNTRY, u"Sweden" },
                    { LOCALE_SABBREVLANGNAME, u"SVE" },
                    { LOCALE_SABBREVCTRYNAME, u"SWE" },
                    { LOCALE_SISO639LANGNAME, u"sv" },
                    { LOCALE_SISO3166CTRYNAME, u"SE" },
                    { LOCALE_ICOUNTRY, u"46" },
                    { LOCALE_IDEFAULTCOUNTRY, u"46" },
                    { LOCALE_ILANGUAGE, u"041d" },
                    { LOCALE_IDEFAULTLANGUAGE, u"041d" },
                    { LOCALE_SCURRENCY, u"kr" },
                    { LOCALE_SINTLSYMBOL, u"SEK" },
                    { LOCALE_SENGCURRNAME, u"Swedish Krona" },
                    { LOCALE_SNATIVECURRNAME, u"Svensk krona" },
                    { LOCALE_ICURRENCY, u"3" },
                    { LOCALE_INEGCURR, u"8" },
                    { LOCALE_SDECIMAL, u"," },
                    { LOCALE_STHOUSAND, u"\u00A0" },
                    { LOCALE_SMONDECIMALSEP, u"," },
                    { LOCALE_SMONTHOUSANDSEP, u"." },
                    { LOCALE_SDATE, u"-" },
                    { LOCALE_IDATE, u"2" },
                    { LOCALE_ILDATE, u"1" },
                    { LOCALE_SSHORTDATE, u"yyyy-MM-dd" },
                    { LOCALE_SLONGDATE, u"'den 'd MMMM yyyy" },
                    { LOCALE_SYEARMONTH, u"MMMM yyyy" },
                    { LOCALE_STIMEFORMAT, u"HH:mm:ss" },
                    { LOCALE_IFIRSTWEEKOFYEAR, u"2" },
                },
                { u"januari", u"februari", u"mars", u"april", u"maj", u"juni", u"juli", u"augusti",
                    u"september", u"oktober", u"november", u"december" },
                { u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov",
                    u"dec" },
                { u"m\u00E5ndag", u"tisdag", u"onsdag", u"torsdag", u"fredag", u"l\u00F6rdag",
                    u"s\u00F6ndag" },
                { u"m\u00E5", u"ti", u"on", u"to", u"fr", u"l\u00F6", u"s\u00F6" }, u"e.Kr." },
            { "ja-JP", 0x0411,
                {
                    { LOCALE_SENGLANGUAGE, u"Japanese" },
                    { LOCALE_SENGCOUNTRY, u"Japan" },
                    { LOCALE_SNATIVELANGNAME, u"\u65E5\u672C\u8A9E" },
                    { LOCALE_SNATIVECTRYNAME, u"\u65E5\u672C" },
                    { LOCALE_SLANGUAGE, u"Japanese (Japan)" },
                    { LOCALE_SCOUNTRY, u"Japan" },
                    { LOCALE_SABBREVLANGNAME, u"JPN" },
                    { LOCALE_SABBREVCTRYNAME, u"JPN" },
                    { LOCALE_SISO639LANGNAME, u"ja" },
                    { LOCALE_SISO3166CTRYNAME, u"JP" },
                    { LOCALE_ICOUNTRY, u"81" },
                    { LOCALE_IDEFAULTCOUNTRY, u"81" },
                    { LOCALE_ILANGUAGE, u"0411" },
                    { LOCALE_IDEFAULTLANGUAGE, u"0411" },
                    { LOCALE_IDEFAULTCODEPAGE, u"932" },
                    { LOCALE_IDEFAULTANSICODEPAGE, u"932" },
                    { LOCALE_SCURRENCY, u"\u00A5" },
                    { LOCALE_SINTLSYMBOL, u"JPY" },
                    { LOCALE_SENGCURRNAME, u"Japanese Yen" },
                    { LOCALE_SNATIVECURRNAME, u"\u5186" },
                    { LOCALE_ICURRENCY, u"0" },
                    { LOCALE_INEGCURR, u"1" },
                    { LOCALE_ICURRDIGITS, u"0" },
                    { LOCALE_IINTLCURRDIGITS, u"0" },
                    { LOCALE_SDECIMAL, u"." },
                    { LOCALE_STHOUSAND, u"," },
                    { LOCALE_SMONDECIMALSEP, u"." },
                    { LOCALE_SMONTHOUSANDSEP, u"," },
                    { LOCALE_SDATE, u"/" },
                    { LOCALE_IDATE, u"2" },
                    { LOCALE_ILDATE, u"2" },
                    { LOCALE_SSHORTDATE, u"yyyy/MM/dd" },
                    { LOCALE_SLONGDATE, u"yyyy'\u5E74'M'\u6708'd'\u65E5'" },
                    { LOCALE_SYEARMONTH, u"yyyy'\u5E74'M'\u6708'" },
                    { LOCALE_STIMEFORMAT, u"H:mm:ss" },
                    { LOCALE_ITLZERO, u"0" },
                    { LOCALE_S1159, u"\u5348\u524D" },
                    { LOCALE_S2359, u"\u5348\u5F8C" },
                    { LOCALE_SLIST, u"," },
                    { LOCALE_IFIRSTDAYOFWEEK, u"6" },
                },
                { u"1\u6708", u"2\u6708", u"3\u6708", u"4\u6708", u"5\u6708", u"6\u6708", u"7\u6708",
                    u"8\u6708", u"9\u6708", u"10\u6708", u"11\u6708", u"12\u6708" },
                { u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12" },
                { u"\u6708\u66DC\u65E5", u"\u706B\u66DC\u65E5", u"\u6C34\u66DC\u65E5", u"\u6728\u66DC\u65E5",
                    u"\u91D1\u66DC\u65E5", u"\u571F\u66DC\u65E5", u"\u65E5\u66DC\u65E5" },
                { u"\u6708", u"\u706B", u"\u6C34", u"\u6728", u"\u91D1", u"\u571F", u"\u65E5" },
                u"\u897F\u66A6" },
        };
    }

    // Turns one definition into a finished Locale in layers: the common values, the locale's own
    // values, then what is derived from the other members (name, months, days, era). Later layers
    // are meant to win, so the order of the steps is part of the result. Nothing is checked on the
    // way; a setting that neither list names is simply not set here.
    Locale build(Definition const& definition)
    {
        // The name and identifier given here are what the two builtin_locale lookups compare
        // against later. The texts of LOCALE_SNAME and LOCALE_ILANGUAGE are set separately as
        // ordinary values.
        Locale locale(definition.name, definition.id);
        // The defaults must go in before the definition's own values. For en-GB the list separator
        // is first set to u";" here and then to u"," by the next loop; with the loops exchanged,
        // the default would be written last.
        for (auto const& entry : common_values())
            locale.set_value(entry.type, entry.value);
        // Writes the same keys again where the locale differs. Within one definition the rows are
        // applied from top to bottom, so a constant listed twice would end with its lower row.
        for (auto const& entry : definition.values)
            locale.set_value(entry.type, entry.value);
        // Widens the name by copying each char into a char16_t, without any decoding. That is
        // right for ASCII, where "en-US" becomes the same five units, and wrong for anything
        // beyond it. The length is measured because the range constructor needs an end pointer;
        // the terminating zero is left out.
        std::u16string name16(
            definition.name, definition.name + std::char_traits<char>::length(definition.name));
        // Taken from definition.name and not from a row in the table, so the text a program reads
        // and the name the lookup matches cannot drift apart.
        locale.set_value(LOCALE_SNAME, name16);
        // Relies on the constants for months 1 to 12 being consecutive numbers in winnls.h, for
        // the full and for the abbreviated names alike. The index counts from 0 and the constants
        // from 1, so i = 0 sets January and i = 11 sets LOCALE_SMONTHNAME12.
        for (int i = 0; i < 12; ++i) {
            // Runs after the definition's own rows, so a month name placed in values by mistake
            // would be overwritten by the one from the months array.
            locale.set_value(LOCALE_SMONTHNAME1 + i, definition.months[i]);
            // A separate run of constants with the same offset, so both arrays must list the
            // months in the same order: i = 2 pairs Maart's full name with mrt for nl-NL.
            locale.set_value(LOCALE_SABBREVMONTHNAME1 + i, definition.abbreviated_months[i]);
        }
        // The constant for a thirteenth month does not follow the one for the twelfth in winnls.h,
        // so the loop could not reach it by counting one further and it is set by name.
        locale.set_value(LOCALE_SMONTHNAME13, u"");
        // Set by name for the same reason: the number after LOCALE_SABBREVMONTHNAME12 is not this
        // constant.
        locale.set_value(LOCALE_SABBREVMONTHNAME13, u"");
        // Seven consecutive constants again, starting with Monday. i = 6 therefore sets
        // LOCALE_SDAYNAME7, which is Sunday.
        for (int i = 0; i < 7; ++i) {
            // The array needs no reordering because it already starts on the day the constants
            // start on. A definition written Sunday first would shift each day's name by one
            // without any error.
            locale.set_value(LOCALE_SDAYNAME1 + i, definition.days[i]);
            // Uses the same i as the full name, so both texts of a weekday come from the same
            // position: for de-DE i = 5 gives Samstag and Sa.
            locale.set_value(LOCALE_SABBREVDAYNAME1 + i, definition.abbreviated_days[i]);
        }
        // Each definition supplies this text, as era has no default. An entry that stopped before
        // it would still compile and leave a null pointer here.
        locale.set_era_name(definition.era);
        // The names are handed over just when there are some, so a Locale without them never has
        // its setter called with an empty list. The braces build a new list from the pointer
        // range, so the Locale does not depend on the definition's vector, which is gone once
        // table() is filled.
        if (!definition.genitive_months.empty())
            locale.set_genitive_month_names(
                { definition.genitive_months.begin(), definition.genitive_months.end() });
        // The Locale leaves by value, and table() stores it in its vector. The definition is not
        // changed and may be destroyed afterwards.
        return locale;
    }

    // The one place where the built-in locales live; both lookups, the fallback and the two
    // listings read it. Because it is a function and not a global object, code that runs during
    // static initialisation elsewhere can already use it.
    std::vector<Locale> const& table()
    {
        // The lambda runs on the first call alone, and C++ makes other threads that arrive
        // meanwhile wait for it to finish. The vector is const afterwards, so its elements are
        // never moved, and pointers to them stay good until the program's static objects are
        // destroyed. That is what allows the lookups to return plain pointers.
        static std::vector<Locale> const locales = [] {
            // Growing this vector may move the locales already in it, which does no harm here: no
            // caller can hold a pointer into it before the initialiser has finished.
            std::vector<Locale> result;
            // The loop keeps the temporary vector from definitions() alive until its last round,
            // so the reference to each definition is valid while build reads it. The result keeps
            // the order of the source table.
            for (auto const& definition : definitions())
                result.push_back(build(definition));
            // Becomes the static vector itself. A new built-in locale needs nothing but a further
            // entry in definitions() to be found by the lookups and named in the list.
            return result;
        }();
        // Callers get a const reference and must not copy the vector if they want to hand out
        // addresses: a pointer into a copy would die with that copy.
        return locales;
    }

    // Compares locale names byte by byte, so "EN-us" equals "en-US". There is no other tolerance:
    // "en_US" differs in its separator, and "en" alone does not match by prefix.
    bool equal_ignoring_case(std::string_view a, std::string_view b)
    {
        // The sizes are compared first because this form of std::equal takes no end for the second
        // range and would read past a shorter b. Two empty names count as equal.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            // The casts are needed because std::tolower is defined just for EOF and values an
            // unsigned char can hold. Where char is signed, a byte such as 0xE9 would arrive as a
            // negative number.
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

}

// A view of the static table in definition order, en-US first. Nothing is copied, so the span may
// be kept and addresses of its elements compared with the pointers the lookups return.
std::span<Locale const> builtin_locales()
{
    // The vector converts to a span by pointer and length. This is sound just because table()
    // returns a reference to the static vector; a span over a vector returned by value would
    // dangle at once.
    return table();
}

// Finds a locale by its full name, whatever the case of the letters. Returns nullptr for an
// unknown or empty name and does not fall back by itself; a caller that must have a locale turns
// to fallback_locale(). The pointer belongs to the table and must not be deleted.
Locale const* builtin_locale(std::string_view name)
{
    // A linear search is enough for a table this short. Were two entries to share a name, the
    // first would be the one found.
    for (auto const& locale : table()) {
        if (equal_ignoring_case(locale.name(), name))
            return &locale;
    }
    // Also reached for a language without its country: "de" does not find de-DE.
    return nullptr;
}

// Finds a locale by its Win32 identifier. 0x00010407, German with another sort order, is cut to
// 0x0407 and finds de-DE. The match is on the whole 16 bits, so a primary language alone, such as
// 0x0009 for English, finds nothing, and neither does a pseudo-identifier like 0x0400 for the
// user's default; these have to be resolved before the call.
Locale const* builtin_locale(LocaleId id)
{
    // The sort identifier in the high word does not change the formats; the
    // traditional-sort Spanish identifier names the same locale.
    LocaleId language = id & 0xFFFF;
    // The table holds Spanish once, under 0x0C0A, so without this step 0x040A would find nothing.
    // The Locale returned still carries 0x0C0A, so its id() can differ from the identifier asked
    // for.
    if (language == 0x040A)
        language = 0x0C0A;
    // Compares with the reduced identifier and not with id, which may still carry a sort
    // identifier that no table entry has.
    for (auto const& locale : table()) {
        if (locale.id() == language)
            return &locale;
    }
    // An unknown identifier is reported and not replaced, so the caller can tell it from a real
    // match on en-US.
    return nullptr;
}

// The locale to use when a lookup gave nullptr. It returns a reference, so there is no failure to
// check for.
Locale const& fallback_locale()
{
    // The first definition, en-US. front() needs at least one element, so definitions() must never
    // return an empty table.
    return table().front();
}

// Lists the names in table order, spelt as in the definitions. Each one can be passed back to
// builtin_locale(name) to get its Locale.
std::vector<std::string> builtin_locale_names()
{
    // A fresh vector on each call, owned by the caller, who may sort or change it without touching
    // the table.
    std::vector<std::string> names;
    // Reads the finished locales and not definitions(), which would build the whole source table
    // again just for its names.
    for (auto const& locale : table())
        names.push_back(locale.name());
    // The strings are the vector's own, so they do not depend on the Locale objects they were read
    // from.
    return names;
}

}
