// Inspection of a backup file ("Vantrel.dat") on the host, without a device:
// a 4-byte little-endian count, then that many 1152-byte DueRecord images.
// Tells whether the file is whole (its size against its count) and which
// records are damaged, and prints its dues as text or JSON.
#pragma once

#include "DueRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Export {

constexpr uint64_t backup_count_bytes = 4;
constexpr uint64_t backup_record_bytes = sizeof(DueRecord);
// A backup holds the store's count of dues, which is a 16-bit number.
constexpr int64_t backup_max_count = 65535;

// What the size and the count say about the file as a whole.
struct BackupLayout {
    uint64_t size { 0 };
    std::optional<int32_t> count; // nullopt when the file is too short for it
    uint64_t whole_records { 0 }; // complete 1152-byte blocks after the count
    uint64_t partial_bytes { 0 }; // bytes of a block cut short at the end
    bool whole { false }; // exactly 4 + 1152 x count bytes, count >= 0
    std::vector<std::string> problems;
    // The records a restore reads: those the count covers that are there whole.
    uint64_t records_to_read { 0 };
};

// The count is signed, as the device's restore takes it.
BackupLayout backup_layout(uint64_t size, std::optional<int32_t> count);

// What is wrong with one record image: a text without a terminator inside
// its field, a due date that is no date, remind or paid other than 0 or 1,
// an amount that is not a finite number. Empty for a sound record.
std::vector<std::string> record_damage(DueRecord const&);

enum class ReportFormat {
    Text,
    Json,
};

// Reads the file at a host path and prints its layout, its problems and its
// dues (each with its damage). True when the file is whole and no record is
// damaged; false otherwise, and with `error` set when the file could not be
// read at all (nothing is printed then).
bool show_backup_file(std::filesystem::path const&, ReportFormat, std::ostream& out, std::string& error);

}
