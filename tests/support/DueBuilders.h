// Small helpers the program's fixtures share: a due with the fields the
// list and the scenarios look at, and UTF-16 text made readable in a
// test's message.
#pragma once

#include <windows.h>

#include "DueRecord.h"

#include <string>
#include <string_view>

inline DueRecord due(char16_t const* title, SYSTEMTIME date, double amount = 0.0, LONG paid = 0,
    LONG remind = 0, DWORD seriesId = 0)
{
    DueRecord record;
    resetDue(record);
    lstrcpynW(record.title, title, DUE_TITLE_LENGTH);
    record.dueDate = date;
    record.amount = amount;
    record.paid = paid;
    record.remind = remind;
    record.seriesId = seriesId;
    return record;
}

// ASCII as it is, every other character as '?'.
inline std::string narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
