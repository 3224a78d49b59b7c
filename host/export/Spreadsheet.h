// The dues as CSV (RFC 4180): a header row, then one row per due; CRLF after
// every row; a field holding a comma, a double quote, CR or LF is quoted,
// with its quotes doubled. Dates in ISO 8601 local wall-clock form, the
// amount as a plain number, the flags and identifiers as numbers.
#pragma once

#include "StoredDues.h"

#include <span>
#include <string>
#include <string_view>

namespace Export {

// Spreadsheet programs run a cell that starts with = + - @ (or a tab or CR)
// as a formula, which a due's text must never become. Guarded, such a text
// gets a leading apostrophe, which those programs show as text; Raw keeps
// the texts exactly, for programs that read the file as data.
enum class FormulaGuard {
    Guarded,
    Raw,
};

std::string write_csv(std::span<StoredDue const>, FormulaGuard);

// One field as it goes into a row.
std::string csv_field(std::string_view value);

}
