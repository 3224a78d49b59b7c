// The --month choice of an export ("2005-05"): parsing it, and keeping only
// the dues whose local due date falls in it.
#pragma once

#include "StoredDues.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Export {

struct Month {
    int year { 0 };
    int month { 0 }; // 1..12
};

// "YYYY-MM" with a four-digit year from 1601 (the first year a due date
// can have) and a month 01 to 12; nullopt for anything else.
std::optional<Month> parse_month(std::string_view);

// The dues of `month` in their order, or all of them for nullopt.
std::vector<StoredDue> dues_in_month(std::span<StoredDue const>, std::optional<Month>);

}
