// The GetLastError code of each of the store's errors, and of an SQLite
// result through the store's own mapping.
#include "ErrorCodes.h"

#include "Store.h"

#include <objectstore/ObjectStore.h>

#include <winerror.h>

namespace ObjectStore {

// Turns the store's error kinds into Win32 codes with one switch and sends SQLite results through
// that same switch, so a failure reads alike whichever route it came by. The mapping loses detail:
// NotADatabase and ForeignFile share one code, as do ReadOnly and NotPrivate, so a caller can't
// get the kind back from the number.
uint32_t win32_error(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::InvalidParameter:
        return ERROR_INVALID_PARAMETER;
    case ErrorKind::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case ErrorKind::DuplicateName:
        return ERROR_DUP_NAME;
    case ErrorKind::NoMoreItems:
        return ERROR_NO_MORE_ITEMS;
    case ErrorKind::RecordDeleted:
        return ERROR_KEY_DELETED;
    case ErrorKind::NoData:
        return ERROR_NO_DATA;
    case ErrorKind::InsufficientBuffer:
        return ERROR_INSUFFICIENT_BUFFER;
    case ErrorKind::SharingViolation:
        return ERROR_SHARING_VIOLATION;
    case ErrorKind::InvalidHandle:
        return ERROR_INVALID_HANDLE;
    case ErrorKind::OutOfIdentifiers:
        return ERROR_DATABASE_FULL;
    case ErrorKind::Corrupt:
        return ERROR_FILE_CORRUPT;
    case ErrorKind::NotADatabase:
    case ErrorKind::ForeignFile:
        return ERROR_BAD_FORMAT;
    case ErrorKind::DiskFull:
        return ERROR_DISK_FULL;
    case ErrorKind::Locked:
        return ERROR_LOCK_VIOLATION;
    case ErrorKind::ReadOnly:
        return ERROR_ACCESS_DENIED;
    case ErrorKind::OutOfMemory:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ErrorKind::ReadFault:
        return ERROR_READ_FAULT;
    case ErrorKind::WriteFault:
        return ERROR_WRITE_FAULT;
    case ErrorKind::NotPrivate:
        return ERROR_ACCESS_DENIED;
    case ErrorKind::CantOpen:
        return ERROR_OPEN_FAILED;
    case ErrorKind::Internal:
        // Leaves the switch for the general failure below, where a value outside the enum ends up
        // too.
        break;
    }
    return ERROR_GEN_FAILURE;
}

uint32_t error_code_for_sqlite_result(int result_code)
{
    // The kind depends on the low byte, except among I/O errors: SQLITE_IOERR_READ becomes
    // ERROR_READ_FAULT, SQLITE_IOERR_WRITE becomes ERROR_WRITE_FAULT.
    return win32_error(Store::kind_of_sqlite_result(result_code));
}

}
