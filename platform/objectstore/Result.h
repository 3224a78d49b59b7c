// The object store's errors: a kind the API edge maps to its failure result
// and GetLastError code, and a message for the inspection tools. Results are
// the kernel's Result with this error.
#pragma once

#include <kernel/Result.h>

#include <string>

namespace ObjectStore {

enum class ErrorKind {
    InvalidParameter,
    NotFound,
    DuplicateName,
    NoMoreItems,
    RecordDeleted,
    NoData,
    InsufficientBuffer,
    SharingViolation,
    InvalidHandle,
    OutOfIdentifiers,
    // The store file itself:
    Corrupt,
    NotADatabase,
    ForeignFile,
    DiskFull,
    Locked,
    ReadOnly,
    OutOfMemory,
    ReadFault,
    WriteFault,
    CantOpen,
    NotPrivate, // another user's, open to others, or linked elsewhere
    Internal,
};

struct Error {
    ErrorKind kind;
    std::string message;
};

template<typename T> using Result = Kernel::Result<T, Error>;

}
