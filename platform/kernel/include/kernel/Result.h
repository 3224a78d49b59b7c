// A value or the Win32 error code that explains why there is none. Platform
// code returns these internally; the exported calls turn the error into
// their documented failure result and SetLastError.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>

namespace Kernel {

using ErrorCode = uint32_t;

struct Error {
    ErrorCode code;
};

template<typename T>
class Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_error(error.code)
    {
    }

    bool is_error() const { return !m_value.has_value(); }
    explicit operator bool() const { return m_value.has_value(); }
    ErrorCode error() const { return m_error; }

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
    ErrorCode m_error { 0 };
};

template<>
class Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(error.code)
        , m_failed(true)
    {
    }
    bool is_error() const { return m_failed; }
    explicit operator bool() const { return !m_failed; }
    ErrorCode error() const { return m_error; }

private:
    ErrorCode m_error { 0 };
    bool m_failed { false };
};

}
