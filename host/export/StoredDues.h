// The dues of a device's object store as the export reads them: every
// record of the due database in due-date order, with the identifier the
// database keeps for it beside the record's own fields.
#pragma once

#include "DueRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Export {

struct StoredDue {
    // The database's object identifier of the record: unique in the store
    // and never reused, unlike due.oid, which is only what PROP_OID holds.
    uint32_t record_oid { 0 };
    DueRecord due {};
};

struct DueReading {
    std::vector<StoredDue> dues;
    std::optional<std::string> error; // set when the dues could not be read
};

// Reads the due database of the object store that is open in this process,
// through the database calls. A store without the due database has no dues.
// Call it where the store may be used (the device's GUI thread while a
// device runs); it changes nothing, not even the thread's last error.
DueReading read_stored_dues();

// Opens the store file read-only (beside a device that may be running on
// it), reads its dues and closes it again. A missing file has no dues. Only
// for a process that runs no device: it replaces the process's open store.
DueReading read_store_file(std::filesystem::path const& store_file);

}
