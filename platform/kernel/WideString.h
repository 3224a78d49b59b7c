// Comparison of UTF-16 texts as the device's lstrcmpW / lstrcmpiW do it:
// blanks and punctuation sort before digits and digits before letters;
// letters compare alphabetically whatever their case, and only texts that
// are equal but for case are ordered by it (lower case first).
// FIXME: accented letters sort after all unaccented ones (in code order)
// instead of next to their base letter; hyphens and apostrophes are not
// given the word-sort treatment.
#pragma once

#include <string_view>

namespace Kernel {

enum class CaseSensitivity { Sensitive, Insensitive };

// The simple lower-case form of a UTF-16 unit (ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic); other units stand for themselves.
char16_t fold_case(char16_t);

// -1, 0 or 1.
int compare_text(std::u16string_view, std::u16string_view, CaseSensitivity);

}
