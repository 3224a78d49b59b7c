// A locale's regional values (the NLS values GetLocaleInfoW reports, keyed
// by LCTYPE), the built-in table of locales, and the device's own locale
// with the user's per-value overrides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Nls {

using LocaleId = uint32_t;
using InfoType = uint32_t; // an LCTYPE without its flag bits

// The locale identifiers callers may pass besides a locale's own.
constexpr LocaleId user_default_locale_id = 0x0400;
constexpr LocaleId system_default_locale_id = 0x0800;

// How the digits left of the decimal separator are grouped: group sizes,
// the one nearest the separator first; when `repeat_last` the last size
// repeats for all remaining digits.
struct Grouping {
    std::vector<int> sizes;
    bool repeat_last { false };

    // "3;0", "3;2;0", "3", "0"; nullopt for a malformed text.
    static std::optional<Grouping> from_locale_text(std::u16string_view);
    // NUMBERFMT's Grouping: 3, 32, 30, 0.
    static Grouping from_format_number(unsigned);
};

class Locale {
public:
    Locale(std::string name, LocaleId id);

    std::string const& name() const { return m_name; }
    LocaleId id() const { return m_id; }

    // The value of an information type, nullptr for a type this table does
    // not know.
    std::u16string const* value(InfoType) const;
    // An I* value as a number (0 when absent or not numeric).
    int number(InfoType) const;
    Grouping grouping(InfoType) const;

    void set_value(InfoType, std::u16string);

    // Month 1-12; genitive names are the form a month takes next to a day
    // number ("d MMMM"); locales without their own genitive use the
    // nominative.
    std::u16string const& month_name(int month, bool genitive) const;
    std::u16string const& abbreviated_month_name(int month) const;
    // Day of week 0 = Sunday, as SYSTEMTIME counts.
    std::u16string const& day_name(int day_of_week) const;
    std::u16string const& abbreviated_day_name(int day_of_week) const;
    std::u16string const& era_name() const { return m_era; }

    void set_genitive_month_names(std::vector<std::u16string>);
    void set_era_name(std::u16string era) { m_era = std::move(era); }

private:
    std::u16string const& required(InfoType) const;

    std::string m_name;
    LocaleId m_id;
    std::unordered_map<InfoType, std::u16string> m_values;
    std::vector<std::u16string> m_genitive_months;
    std::u16string m_era;
};

// The built-in locales, in a fixed order, en-US first.
std::span<Locale const> builtin_locales();
Locale const* builtin_locale(std::string_view name); // "de-DE" (case-insensitive)
Locale const* builtin_locale(LocaleId);
Locale const& fallback_locale(); // en-US
std::vector<std::string> builtin_locale_names();

// Information types by their name without the prefix ("SCURRENCY",
// "INEGCURR"); used by the device settings file.
std::optional<InfoType> info_type_from_name(std::string_view);
// Whether an information type holds a number (the I* types).
bool is_numeric_info_type(InfoType);

// The device's regional settings: a built-in locale plus the user's
// overrides. Any thread may read and change them.
bool set_device_locale(std::string_view name);
// Overrides one value of the device locale; false when the type is unknown
// or a numeric value is not a number in its range.
bool set_device_override(InfoType, std::u16string value);
bool is_valid_override(InfoType, std::u16string_view value);
void clear_device_overrides();
std::shared_ptr<Locale const> device_locale();

// The locale for an API call: the device locale (with its overrides unless
// `no_user_override`) for the default identifiers and for the device
// locale's own identifier, the built-in values for any other known
// identifier, nullptr for an unknown one. The result stays valid while held,
// even when the device locale changes meanwhile.
std::shared_ptr<Locale const> locale_for_call(LocaleId, bool no_user_override);

}
