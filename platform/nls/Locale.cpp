// The Locale value table, grouping rules, information type names and the
// device's current locale with its overrides.
#include "Locale.h"

#include <winnls.h>

#include <array>
#include <cassert>
#include <mutex>

namespace Nls {

// Parses single-digit group sizes separated by ';'. "3;0" gives sizes {3} with repeat_last set,
// "3;2;0" gives {3, 2} with repeat_last set, and "0" gives no sizes. Empty or malformed text gives
// nullopt.
std::optional<Grouping> Grouping::from_locale_text(std::u16string_view text)
{
    Grouping grouping;
    std::vector<int> values;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        int value = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i] - u'0');
            // Tested after every digit, so value never exceeds 99 and a long run of digits cannot
            // overflow. "10" is refused, while "03" passes as 3.
            if (value > 9)
                return std::nullopt;
            ++i;
        }
        values.push_back(value);
        if (i < text.size()) {
            // A separator must have something after it, so "3;" is refused here; "3;;0" fails at
            // the digit test when the loop comes round again.
            if (text[i] != u';' || i + 1 == text.size())
                return std::nullopt;
            ++i;
        }
    }
    if (values.empty())
        return std::nullopt;
    // A trailing 0 means "repeat the group before it"; a lone 0 means no
    // grouping at all.
    if (values.back() == 0) {
        values.pop_back();
        grouping.repeat_last = !values.empty();
    }
    // With the trailing 0 gone, any 0 still left is a group of no digits, as in "3;0;2" or "0;0",
    // and makes the whole text invalid.
    for (int value : values) {
        if (value == 0)
            return std::nullopt;
    }
    grouping.sizes = std::move(values);
    return grouping;
}

// Each decimal digit is a group size: 3 gives {3} repeated, 32 gives {3, 2} with the 2 repeated,
// and 30 gives {3} without repetition. 0 gives a default Grouping.
Grouping Grouping::from_format_number(unsigned number)
{
    Grouping grouping;
    if (number == 0)
        return grouping;
    // Here the meaning of a final 0 is the reverse of the locale text's: it
    // stops the repetition.
    bool repeat = number % 10 != 0;
    if (!repeat)
        number /= 10;
    std::vector<int> reversed;
    // Digits come off the low end first, so they are collected backwards and turned round below.
    // Zeros inside the number are dropped: 302 gives the same sizes as 32.
    while (number > 0) {
        if (number % 10 != 0)
            reversed.push_back(static_cast<int>(number % 10));
        number /= 10;
    }
    grouping.sizes.assign(reversed.rbegin(), reversed.rend());
    grouping.repeat_last = repeat && !grouping.sizes.empty();
    return grouping;
}

Locale::Locale(std::string name, LocaleId id)
    : m_name(std::move(name))
    , m_id(id)
{
}

// Returns nullptr when the locale has no entry for the type, which differs from an entry with
// empty text. The pointer leads into m_values, so the Locale must outlive its use; with a device
// locale, keep the shared_ptr.
std::u16string const* Locale::value(InfoType type) const
{
    auto it = m_values.find(type);
    return it == m_values.end() ? nullptr : &it->second;
}

std::u16string const& Locale::required(InfoType type) const
{
    // Static, so that the returned reference stays valid after the call. Callers cannot tell a
    // missing value from an empty one; value() can.
    static std::u16string const empty;
    auto const* text = value(type);
    return text ? *text : empty;
}

// Reads the text as an unsigned decimal number. A missing or empty value gives 0, and so does text
// with any other character, even after leading digits: "12a" gives 0, not 12.
int Locale::number(InfoType type) const
{
    auto const& text = required(type);
    int result = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        result = result * 10 + (c - u'0');
    }
    return result;
}

Grouping Locale::grouping(InfoType type) const
{
    // Missing or malformed text falls back to a default Grouping, so callers have no failure to
    // handle.
    return Grouping::from_locale_text(required(type)).value_or(Grouping {});
}

void Locale::set_value(InfoType type, std::u16string value)
{
    // Replaces any earlier value for the type. rebuild_device_locale relies on this to lay
    // overrides over the copied base values.
    m_values[type] = std::move(value);
}

std::u16string const& Locale::month_name(int month, bool genitive) const
{
    assert(month >= 1 && month <= 12);
    // Without a full genitive list the ordinary name is used, so callers may ask for the genitive
    // in any locale. The list is kept apart from m_values, so overriding a SMONTHNAME value does
    // not change it.
    if (genitive && m_genitive_months.size() == 12)
        return m_genitive_months[month - 1];
    // Month names 1 to 12 have consecutive type numbers, so month 1 adds 0 and month 12 adds 11.
    // The assertion matters because SMONTHNAME13 does not follow on from them.
    return required(LOCALE_SMONTHNAME1 + month - 1);
}

std::u16string const& Locale::abbreviated_month_name(int month) const
{
    assert(month >= 1 && month <= 12);
    return required(LOCALE_SABBREVMONTHNAME1 + month - 1);
}

// Days count from 0 for Sunday, while the types start at Monday. Sunday gives (0 + 6) % 7 = 6,
// hence SDAYNAME7; Monday gives 0, hence SDAYNAME1.
std::u16string const& Locale::day_name(int day_of_week) const
{
    assert(day_of_week >= 0 && day_of_week <= 6);
    // LOCALE_SDAYNAME1 is Monday.
    return required(LOCALE_SDAYNAME1 + (day_of_week + 6) % 7);
}

std::u16string const& Locale::abbreviated_day_name(int day_of_week) const
{
    assert(day_of_week >= 0 && day_of_week <= 6);
    // The abbreviated names also start at Monday, so the same shift as in day_name applies.
    return required(LOCALE_SABBREVDAYNAME1 + (day_of_week + 6) % 7);
}

void Locale::set_genitive_month_names(std::vector<std::u16string> names)
{
    // month_name uses the list only when it holds exactly twelve names and indexes it by month -
    // 1, so the names must run from January to December.
    assert(names.size() == 12);
    m_genitive_months = std::move(names);
}

namespace {

    // Pairs a type with its name without the LOCALE_ prefix. The first letter carries meaning:
    // is_numeric_info_type takes a leading 'I' as the mark of a number, so a new entry must keep
    // to that.
    struct NamedType {
        char const* name;
        InfoType type;
    };

    // The types a user may override or a program may ask for, by name.
    constexpr std::array named_types {
        NamedType { "ILANGUAGE", LOCALE_ILANGUAGE },
        NamedType { "SLANGUAGE", LOCALE_SLANGUAGE },
        NamedType { "SENGLANGUAGE", LOCALE_SENGLANGUAGE },
        NamedType { "SABBREVLANGNAME", LOCALE_SABBREVLANGNAME },
        NamedType { "SNATIVELANGNAME", LOCALE_SNATIVELANGNAME },
        NamedType { "ICOUNTRY", LOCALE_ICOUNTRY },
        NamedType { "SCOUNTRY", LOCALE_SCOUNTRY },
        NamedType { "SENGCOUNTRY", LOCALE_SENGCOUNTRY },
        NamedType { "SABBREVCTRYNAME", LOCALE_SABBREVCTRYNAME },
        NamedType { "SNATIVECTRYNAME", LOCALE_SNATIVECTRYNAME },
        NamedType { "IDEFAULTLANGUAGE", LOCALE_IDEFAULTLANGUAGE },
        NamedType { "IDEFAULTCOUNTRY", LOCALE_IDEFAULTCOUNTRY },
        NamedType { "IDEFAULTCODEPAGE", LOCALE_IDEFAULTCODEPAGE },
        NamedType { "IDEFAULTANSICODEPAGE", LOCALE_IDEFAULTANSICODEPAGE },
        NamedType { "SLIST", LOCALE_SLIST },
        NamedType { "IMEASURE", LOCALE_IMEASURE },
        NamedType { "SDECIMAL", LOCALE_SDECIMAL },
        NamedType { "STHOUSAND", LOCALE_STHOUSAND },
        NamedType { "SGROUPING", LOCALE_SGROUPING },
        NamedType { "IDIGITS", LOCALE_IDIGITS },
        NamedType { "ILZERO", LOCALE_ILZERO },
        NamedType { "INEGNUMBER", LOCALE_INEGNUMBER },
        NamedType { "SNATIVEDIGITS", LOCALE_SNATIVEDIGITS },
        NamedType { "SCURRENCY", LOCALE_SCURRENCY },
        NamedType { "SINTLSYMBOL", LOCALE_SINTLSYMBOL },
        NamedType { "SMONDECIMALSEP", LOCALE_SMONDECIMALSEP },
        NamedType { "SMONTHOUSANDSEP", LOCALE_SMONTHOUSANDSEP },
        NamedType { "SMONGROUPING", LOCALE_SMONGROUPING },
        NamedType { "ICURRDIGITS", LOCALE_ICURRDIGITS },
        NamedType { "IINTLCURRDIGITS", LOCALE_IINTLCURRDIGITS },
        NamedType { "ICURRENCY", LOCALE_ICURRENCY },
        NamedType { "INEGCURR", LOCALE_INEGCURR },
        NamedType { "SDATE", LOCALE_SDATE },
        NamedType { "STIME", LOCALE_STIME },
        NamedType { "SSHORTDATE", LOCALE_SSHORTDATE },
        NamedType { "SLONGDATE", LOCALE_SLONGDATE },
        NamedType { "STIMEFORMAT", LOCALE_STIMEFORMAT },
        NamedType { "SYEARMONTH", LOCALE_SYEARMONTH },
        NamedType { "IDATE", LOCALE_IDATE },
        NamedType { "ILDATE", LOCALE_ILDATE },
        NamedType { "ITIME", LOCALE_ITIME },
        NamedType { "ICENTURY", LOCALE_ICENTURY },
        NamedType { "ITLZERO", LOCALE_ITLZERO },
        NamedType { "IDAYLZERO", LOCALE_IDAYLZERO },
        NamedType { "IMONLZERO", LOCALE_IMONLZERO },
        NamedType { "S1159", LOCALE_S1159 },
        NamedType { "S2359", LOCALE_S2359 },
        NamedType { "ICALENDARTYPE", LOCALE_ICALENDARTYPE },
        NamedType { "IFIRSTDAYOFWEEK", LOCALE_IFIRSTDAYOFWEEK },
        NamedType { "IFIRSTWEEKOFYEAR", LOCALE_IFIRSTWEEKOFYEAR },
        NamedType { "SDAYNAME1", LOCALE_SDAYNAME1 },
        NamedType { "SDAYNAME2", LOCALE_SDAYNAME2 },
        NamedType { "SDAYNAME3", LOCALE_SDAYNAME3 },
        NamedType { "SDAYNAME4", LOCALE_SDAYNAME4 },
        NamedType { "SDAYNAME5", LOCALE_SDAYNAME5 },
        NamedType { "SDAYNAME6", LOCALE_SDAYNAME6 },
        NamedType { "SDAYNAME7", LOCALE_SDAYNAME7 },
        NamedType { "SABBREVDAYNAME1", LOCALE_SABBREVDAYNAME1 },
        NamedType { "SABBREVDAYNAME2", LOCALE_SABBREVDAYNAME2 },
        NamedType { "SABBREVDAYNAME3", LOCALE_SABBREVDAYNAME3 },
        NamedType { "SABBREVDAYNAME4", LOCALE_SABBREVDAYNAME4 },
        NamedType { "SABBREVDAYNAME5", LOCALE_SABBREVDAYNAME5 },
        NamedType { "SABBREVDAYNAME6", LOCALE_SABBREVDAYNAME6 },
        NamedType { "SABBREVDAYNAME7", LOCALE_SABBREVDAYNAME7 },
        NamedType { "SMONTHNAME1", LOCALE_SMONTHNAME1 },
        NamedType { "SMONTHNAME2", LOCALE_SMONTHNAME2 },
        NamedType { "SMONTHNAME3", LOCALE_SMONTHNAME3 },
        NamedType { "SMONTHNAME4", LOCALE_SMONTHNAME4 },
        NamedType { "SMONTHNAME5", LOCALE_SMONTHNAME5 },
        NamedType { "SMONTHNAME6", LOCALE_SMONTHNAME6 },
        NamedType { "SMONTHNAME7", LOCALE_SMONTHNAME7 },
        NamedType { "SMONTHNAME8", LOCALE_SMONTHNAME8 },
        NamedType { "SMONTHNAME9", LOCALE_SMONTHNAME9 },
        NamedType { "SMONTHNAME10", LOCALE_SMONTHNAME10 },
        NamedType { "SMONTHNAME11", LOCALE_SMONTHNAME11 },
        NamedType { "SMONTHNAME12", LOCALE_SMONTHNAME12 },
        NamedType { "SMONTHNAME13", LOCALE_SMONTHNAME13 },
        NamedType { "SABBREVMONTHNAME1", LOCALE_SABBREVMONTHNAME1 },
        NamedType { "SABBREVMONTHNAME2", LOCALE_SABBREVMONTHNAME2 },
        NamedType { "SABBREVMONTHNAME3", LOCALE_SABBREVMONTHNAME3 },
        NamedType { "SABBREVMONTHNAME4", LOCALE_SABBREVMONTHNAME4 },
        NamedType { "SABBREVMONTHNAME5", LOCALE_SABBREVMONTHNAME5 },
        NamedType { "SABBREVMONTHNAME6", LOCALE_SABBREVMONTHNAME6 },
        NamedType { "SABBREVMONTHNAME7", LOCALE_SABBREVMONTHNAME7 },
        NamedType { "SABBREVMONTHNAME8", LOCALE_SABBREVMONTHNAME8 },
        NamedType { "SABBREVMONTHNAME9", LOCALE_SABBREVMONTHNAME9 },
        NamedType { "SABBREVMONTHNAME10", LOCALE_SABBREVMONTHNAME10 },
        NamedType { "SABBREVMONTHNAME11", LOCALE_SABBREVMONTHNAME11 },
        NamedType { "SABBREVMONTHNAME12", LOCALE_SABBREVMONTHNAME12 },
        NamedType { "SABBREVMONTHNAME13", LOCALE_SABBREVMONTHNAME13 },
        NamedType { "SPOSITIVESIGN", LOCALE_SPOSITIVESIGN },
        NamedType { "SNEGATIVESIGN", LOCALE_SNEGATIVESIGN },
        NamedType { "SISO639LANGNAME", LOCALE_SISO639LANGNAME },
        NamedType { "SISO3166CTRYNAME", LOCALE_SISO3166CTRYNAME },
        NamedType { "SENGCURRNAME", LOCALE_SENGCURRNAME },
        NamedType { "SNATIVECURRNAME", LOCALE_SNATIVECURRNAME },
        NamedType { "SNAME", LOCALE_SNAME },
    };

    // Allowed ranges of the numeric values a user may override.
    std::optional<std::pair<int, int>> numeric_range(InfoType type)
    {
        // Both bounds are inclusive. The ranges guard what is_valid_override accepts; values
        // already in a built-in locale do not pass through here.
        switch (type) {
        case LOCALE_IDIGITS:
        case LOCALE_ICURRDIGITS:
        case LOCALE_IINTLCURRDIGITS:
            return std::pair { 0, 9 };
        case LOCALE_ILZERO:
        case LOCALE_IMEASURE:
        case LOCALE_ITIME:
        case LOCALE_ICENTURY:
        case LOCALE_ITLZERO:
        case LOCALE_IDAYLZERO:
        case LOCALE_IMONLZERO:
            return std::pair { 0, 1 };
        case LOCALE_INEGNUMBER:
            return std::pair { 0, 4 };
        case LOCALE_ICURRENCY:
            return std::pair { 0, 3 };
        case LOCALE_INEGCURR:
            return std::pair { 0, 15 };
        case LOCALE_IDATE:
        case LOCALE_ILDATE:
            return std::pair { 0, 2 };
        case LOCALE_IFIRSTDAYOFWEEK:
            return std::pair { 0, 6 };
        case LOCALE_IFIRSTWEEKOFYEAR:
            return std::pair { 0, 2 };
        default:
            // No range check applies to these types. That covers texts, but also numbers such as
            // ICOUNTRY, so nullopt must not be read as "not numeric".
            return std::nullopt;
        }
    }

    // Guards the three variables below. It is not recursive, so code that holds it must not call
    // the public device functions, which lock it themselves.
    std::mutex device_mutex;
    // The chosen locale without overrides. Null until a locale is set or the first rebuild puts
    // the fallback in.
    std::shared_ptr<Locale const> device_base;
    // A finished snapshot. A rebuild swaps in a new object and never edits the old one, so a
    // caller may go on reading the locale it holds without the lock.
    std::shared_ptr<Locale const> device_with_overrides;
    // Holds at most one entry per type, because set_device_override removes the old one first. The
    // entries outlast a change of device_base.
    std::vector<std::pair<InfoType, std::u16string>> device_overrides;

    // Wraps a locale that the pointer must not delete. The aliasing constructor with an empty
    // owner stores the address without a reference count, so the locale itself must outlive every
    // copy of the pointer.
    std::shared_ptr<Locale const> unowned(Locale const& locale)
    {
        return std::shared_ptr<Locale const>(std::shared_ptr<void> {}, &locale);
    }

    // Rebuilds the overridden copy; the caller holds device_mutex.
    void rebuild_device_locale()
    {
        if (!device_base)
            device_base = unowned(fallback_locale());
        // Overrides go into a copy, so the base locale stays as it was for callers that ask for no
        // user overrides.
        auto locale = std::make_shared<Locale>(*device_base);
        for (auto const& [type, value] : device_overrides)
            locale->set_value(type, value);
        device_with_overrides = std::move(locale);
    }

}

std::optional<InfoType> info_type_from_name(std::string_view name)
{
    // The prefix is optional, so "LOCALE_SDECIMAL" and "SDECIMAL" find the same type. The
    // comparison is case-sensitive, and "sdecimal" finds nothing.
    if (name.starts_with("LOCALE_"))
        name.remove_prefix(7);
    for (auto const& named : named_types) {
        if (name == named.name)
            return named.type;
    }
    return std::nullopt;
}

bool is_numeric_info_type(InfoType type)
{
    for (auto const& named : named_types) {
        // Decided by the name's first letter: IDIGITS is numeric, S1159 is not, although its name
        // holds digits. A type outside the table counts as not numeric.
        if (named.type == type)
            return named.name[0] == 'I';
    }
    return false;
}

bool set_device_locale(std::string_view name)
{
    auto const* locale = builtin_locale(name);
    // An unknown name leaves the current device locale untouched.
    if (!locale)
        return false;
    std::lock_guard lock(device_mutex);
    device_base = unowned(*locale);
    // Existing overrides are applied again on top of the new base. A caller that wants a plain
    // locale must also call clear_device_overrides.
    rebuild_device_locale();
    return true;
}

bool is_valid_override(InfoType type, std::u16string_view value)
{
    bool known = false;
    for (auto const& named : named_types)
        known = known || named.type == type;
    // Only types in the table can be overridden. The locale's own name and language number are
    // refused, so an override cannot make the device locale report a different identity.
    if (!known || type == LOCALE_SNAME || type == LOCALE_ILANGUAGE)
        return false;
    if (auto range = numeric_range(type)) {
        // Two digits are enough for the highest limit, 15, and keep the sum below at 99 or less. A
        // leading zero is allowed: "07" counts as 7.
        if (value.empty() || value.size() > 2)
            return false;
        int number = 0;
        for (char16_t c : value) {
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c - u'0');
        }
        if (number < range->first || number > range->second)
            return false;
    }
    // Grouping text is parsed now because Locale::grouping would later replace malformed text with
    // a default without telling anyone.
    if ((type == LOCALE_SGROUPING || type == LOCALE_SMONGROUPING) && !Grouping::from_locale_text(value))
        return false;
    return true;
}

bool set_device_override(InfoType type, std::u16string value)
{
    // Checked before locking, since the check reads only its arguments and constant tables.
    if (!is_valid_override(type, value))
        return false;
    std::lock_guard lock(device_mutex);
    // Removing the old entry first keeps one value per type, so repeated changes do not make the
    // list grow and the latest value wins.
    std::erase_if(device_overrides, [type](auto const& entry) { return entry.first == type; });
    device_overrides.emplace_back(type, std::move(value));
    rebuild_device_locale();
    return true;
}

void clear_device_overrides()
{
    std::lock_guard lock(device_mutex);
    device_overrides.clear();
    // With the list empty, the rebuilt locale has the same values as the base. Snapshots handed
    // out earlier keep their overrides.
    rebuild_device_locale();
}

std::shared_ptr<Locale const> device_locale()
{
    std::lock_guard lock(device_mutex);
    // Built on first use, so callers get the fallback locale even when nothing has been configured
    // yet.
    if (!device_with_overrides)
        rebuild_device_locale();
    return device_with_overrides;
}

std::shared_ptr<Locale const> locale_for_call(LocaleId id, bool no_user_override)
{
    std::shared_ptr<Locale const> device;
    std::shared_ptr<Locale const> base;
    {
        // Both pointers are copied under one lock, so they belong to the same state even if
        // another thread changes the device locale. The rebuild also fills device_base, so neither
        // is null afterwards.
        std::lock_guard lock(device_mutex);
        if (!device_with_overrides)
            rebuild_device_locale();
        device = device_with_overrides;
        base = device_base;
    }
    // Only the low 16 bits, the language part, are compared, so an id with sort bits still
    // matches: 0x10407 is treated as 0x0407. Naming the device's own language therefore brings in
    // the user's overrides, unless no_user_override is set.
    if (id == user_default_locale_id || id == system_default_locale_id || id == 0
        || (id & 0xFFFF) == device->id())
        return no_user_override ? base : device;
    // Any other locale comes straight from the built-in table; device overrides do not apply to
    // it, whatever no_user_override says.
    if (auto const* locale = builtin_locale(id))
        return unowned(*locale);
    // The id matches neither the device nor a built-in locale, so callers must test the result
    // before using it.
    return nullptr;
}

}
