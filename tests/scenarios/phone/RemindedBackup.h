// A backup file of dues that each want a reminder, written byte for byte as
// the phone's backup holds them, for the tests that restore a full store.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

// `count` dues titled "H", due on 14 June 2005 at 09:00, unpaid, with
// "Remind Me".
inline void write_reminded_backup(std::filesystem::path const& file, uint32_t count)
{
    std::ofstream backup(file, std::ios::binary);
    backup.write(reinterpret_cast<char const*>(&count), 4);
    unsigned char due[1152] = {};
    due[4] = 'H'; // the title
    uint16_t const date[8] = { 2005, 6, 2, 14, 9, 0, 0, 0 }; // the due date's SYSTEMTIME
    std::memcpy(due + 204, date, sizeof date);
    due[220] = 1; // remind
    for (uint32_t i = 0; i < count; ++i)
        backup.write(reinterpret_cast<char const*>(due), sizeof due);
}
