// A due whose every field follows from one number, its version: a worker
// process stores versions and reports them, and the checker can tell from a
// stored record alone which version it is and whether it is whole.
#pragma once

#include <windbase.h>
#include <windows.h>

#include "DueRecord.h"

#include <cstdint>
#include <optional>
#include <string>

inline std::u16string versionText(char16_t const* prefix, uint64_t version)
{
    std::u16string text = prefix;
    for (char c : std::to_string(version))
        text += static_cast<char16_t>(c);
    return text;
}

inline DueRecord dueOfVersion(uint64_t version)
{
    DueRecord due;
    resetDue(due);
    auto copy = [](WCHAR* field, size_t length, std::u16string const& text) {
        lstrcpynW(field, text.c_str(), static_cast<int>(length));
    };
    copy(due.title, DUE_TITLE_LENGTH, versionText(u"t", version));
    copy(due.payTo, DUE_PAY_TO_LENGTH, versionText(u"pay to ", version));
    copy(due.accountNo, DUE_ACCOUNT_NO_LENGTH, versionText(u"account ", version));
    // A long note so that a record spans more than a few bytes of a page.
    std::u16string notes;
    while (notes.size() < 200)
        notes += versionText(u"note ", version);
    copy(due.notes, DUE_NOTES_LENGTH, notes);
    ZeroMemory(&due.dueDate, sizeof(due.dueDate));
    due.dueDate.wYear = static_cast<WORD>(2005 + version % 10);
    due.dueDate.wMonth = static_cast<WORD>(1 + version % 12);
    due.dueDate.wDay = static_cast<WORD>(1 + version % 28);
    due.dueDate.wHour = static_cast<WORD>(version % 24);
    due.dueDate.wMinute = static_cast<WORD>(version % 60);
    due.remind = version % 3 == 0 ? 1 : 0;
    due.paid = version % 2 == 0 ? 1 : 0;
    due.amount = static_cast<double>(version % 100000) * 1.25;
    due.seriesId = static_cast<DWORD>(version % 7);
    return due;
}

// The version a stored due was made from, when it matches that version in
// every field; nullopt for a due that is torn or garbled.
inline std::optional<uint64_t> versionOfDue(DueRecord const& due)
{
    std::u16string title = due.title;
    if (title.size() < 2 || title[0] != u't')
        return std::nullopt;
    uint64_t version = 0;
    for (size_t i = 1; i < title.size(); ++i) {
        if (title[i] < u'0' || title[i] > u'9')
            return std::nullopt;
        version = version * 10 + (title[i] - u'0');
    }
    DueRecord expected = dueOfVersion(version);
    bool same = std::u16string(due.payTo) == expected.payTo
        && std::u16string(due.accountNo) == expected.accountNo && std::u16string(due.notes) == expected.notes
        && due.remind == expected.remind && due.paid == expected.paid && due.amount == expected.amount
        && due.seriesId == expected.seriesId && due.dueDate.wYear == expected.dueDate.wYear
        && due.dueDate.wMonth == expected.dueDate.wMonth && due.dueDate.wDay == expected.dueDate.wDay
        && due.dueDate.wHour == expected.dueDate.wHour && due.dueDate.wMinute == expected.dueDate.wMinute;
    if (!same)
        return std::nullopt;
    return version;
}
