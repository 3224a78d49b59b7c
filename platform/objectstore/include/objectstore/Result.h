// The object store's internal result type: a value or an Error naming what
// went wrong, so failures travel to the API edge by early return.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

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
    Internal,
};

struct Error {
    ErrorKind kind;
    std::string message;
};

template<typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_error(std::move(error))
    {
    }
    bool is_error() const { return m_error.has_value(); }
    Error const& error() const { return *m_error; }
    T& value()
    {
        assert(m_value.has_value());
        return *m_value;
    }
    T release_value() { return std::move(value()); }

private:
    std::optional<T> m_value;
    std::optional<Error> m_error;
};

template<> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }
    bool is_error() const { return m_error.has_value(); }
    Error const& error() const { return *m_error; }
    void release_value() { }

private:
    std::optional<Error> m_error;
};

}

// Returns the error of a failed Result from the enclosing function, else
// yields its value.
#ifndef TRY
#define TRY(expression)                                                                                      \
    ({                                                                                                       \
        auto _try_result = (expression);                                                                     \
        if (_try_result.is_error())                                                                          \
            return _try_result.error();                                                                      \
        _try_result.release_value();                                                                         \
    })
#endif
