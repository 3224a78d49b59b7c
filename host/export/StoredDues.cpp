// Reading the due database in due-date order: CeOpenDatabase by name with
// the PROP_DUE_DATE sort order and auto-increment, CeSeekDatabase to the
// beginning, CeReadRecordProps until no record is left.
#include "StoredDues.h"

#include "Schema.h"

#include <objectstore/ObjectStore.h>

#include <windbase.h>
#include <windows.h>

namespace Export {

namespace {

    // The reader runs inside the device's process and thread; the program must
    // not find a last error it did not cause.
    class PreservedLastError {
    public:
        PreservedLastError()
            : m_saved(GetLastError())
        {
        }
        ~PreservedLastError() { SetLastError(m_saved); }

    private:
        DWORD m_saved;
    };

    std::string failure(char const* doing, DWORD error)
    {
        return std::string(doing) + " failed (error " + std::to_string(error) + ")";
    }

}

DueReading read_stored_dues()
{
    PreservedLastError preserved;
    DueReading reading;
    CEOID database_oid = 0;
    WCHAR name[] = DUE_DATABASE_NAME;
    HANDLE database = CeOpenDatabase(&database_oid, name, PROP_DUE_DATE, CEDB_AUTOINCREMENT, NULL);
    if (database == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // The program creates its database on its first start; before that
        // there is nothing to export.
        if (error != ERROR_FILE_NOT_FOUND)
            reading.error = failure("opening the due database", error);
        return reading;
    }
    DWORD index = 0;
    if (CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, &index) != 0) {
        LPBYTE buffer = NULL;
        DWORD size = 0;
        for (;;) {
            WORD count = 0;
            CEOID oid = CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count, NULL, &buffer, &size);
            if (oid == 0) {
                DWORD error = GetLastError();
                if (error != ERROR_NO_MORE_ITEMS)
                    reading.error = failure("reading the due database", error);
                break;
            }
            StoredDue stored;
            stored.record_oid = oid;
            resetDue(stored.due);
            fillDueFromProps(stored.due, reinterpret_cast<CEPROPVAL const*>(buffer), count);
            reading.dues.push_back(stored);
        }
        LocalFree(buffer);
    } else if (DWORD error = GetLastError(); error != ERROR_NO_MORE_ITEMS) {
        // An empty database has no first record; anything else is a fault.
        reading.error = failure("seeking in the due database", error);
    }
    CloseHandle(database);
    return reading;
}

DueReading read_store_file(std::filesystem::path const& store_file)
{
    std::error_code error;
    if (!std::filesystem::exists(store_file, error))
        return {};
    std::string reason;
    if (!ObjectStore::open_read_only(store_file, &reason)) {
        DueReading reading;
        reading.error = "cannot read \"" + store_file.string() + "\": " + reason;
        return reading;
    }
    DueReading reading = read_stored_dues();
    ObjectStore::close();
    return reading;
}

}
