// Month choice and filter of the exports.
#include "ExportMonth.h"

namespace Export {

std::optional<Month> parse_month(std::string_view text)
{
    // Tested first, as the fixed positions used below exist only in a text of seven characters.
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && (text[i] < '0' || text[i] > '9'))
            return std::nullopt;
    }
    Month month;
    month.year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    month.month = (text[5] - '0') * 10 + (text[6] - '0');
    // "2005-13" has the right shape and gets this far, but is refused for its month.
    if (month.year < 1601 || month.month < 1 || month.month > 12)
        return std::nullopt;
    return month;
}

std::vector<StoredDue> dues_in_month(std::span<StoredDue const> dues, std::optional<Month> month)
{
    std::vector<StoredDue> chosen;
    for (auto const& stored : dues) {
        // Compares the stored wall-clock fields without any time zone conversion: for 2005-05, a
        // due on 31 May at 23:59 stays and one on 1 June at 00:00 goes.
        if (!month || (stored.due.dueDate.wYear == month->year && stored.due.dueDate.wMonth == month->month))
            chosen.push_back(stored);
    }
    return chosen;
}

}
