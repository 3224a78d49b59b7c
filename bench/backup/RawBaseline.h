// The raw baselines the backup benchmarks are measured against: the same
// number of 1152-byte records in a plain SQLite table, read in key order and
// written to a file with fwrite and fsync, or inserted in one transaction.
#pragma once

#include <cstddef>
#include <filesystem>

struct sqlite3;

namespace RawBaseline {

constexpr size_t record_size = 1152;

// A table of `rows` records (an integer key, three indexed sort columns like
// the due database's, the record bytes), built once in `folder`.
sqlite3* open_filled(std::filesystem::path const& folder, size_t rows);
void close(sqlite3*);

// Reads every record in descending key order and writes a count and the
// records to `file`, then fsyncs it. Returns the bytes written.
size_t ordered_read_to_file(sqlite3*, std::filesystem::path const& file);

// Inserts `rows` records into a fresh table in `folder` in one transaction.
void bulk_insert(std::filesystem::path const& folder, size_t rows);

}
