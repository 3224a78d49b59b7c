// The platform's one result type: a value or the error that explains why
// there is none. Platform code returns these internally and travels by early
// return (TRY); the exported calls turn the error into their documented
// failure result and SetLastError. The error type is the Win32 code by
// default; a module with richer errors (the object store's kind and message)
// names its own.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>

namespace Kernel {

using ErrorCode = uint32_t;

struct Error {
    ErrorCode code;
    // So that SetLastError(result.error()) and comparisons with ERROR_ codes
    // read as they do on a plain code.
    operator ErrorCode() const { return code; }
};

template<typename T, typename E = Error> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(E error)
        : m_error(std::move(error))
    {
    }

    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }
    E const& error() const
    {
        assert(m_error.has_value());
        return *m_error;
    }

    T& value()
    {
        assert(m_value.has_value());
        return *m_value;
    }
    T const& value() const
    {
        assert(m_value.has_value());
        return *m_value;
    }
    T release_value() { return std::move(value()); }

private:
    std::optional<T> m_value;
    std::optional<E> m_error;
};

template<typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : m_error(std::move(error))
    {
    }
    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }
    E const& error() const
    {
        assert(m_error.has_value());
        return *m_error;
    }
    void release_value() { }

private:
    std::optional<E> m_error;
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
