// How every function below the programs says how it went: a value, or the errno of
// the failure. Nothing is left in errno to be read later, and no failure is an
// exception. Where a call has more outcomes than done or failed (a lock in use, a
// wait that timed out), an enum of them is the value.
#pragma once
#include <cassert>
#include <cerrno>
#include <optional>
#include <utility>

// A failure: the errno it ended with, never 0 (a failure that set none is EIO).
struct Errno {
    int value;
    explicit constexpr Errno(int err) : value(err ? err : EIO) {}
    // The failure errno holds now, right after the call that failed.
    static Errno last() { return Errno(errno); }
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Errno failure) : error_(failure.value) {}

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    // The errno of the failure; 0 when it went well.
    int error() const { return error_; }

    T& operator*() {
        assert(ok());
        return *value_;
    }
    const T& operator*() const {
        assert(ok());
        return *value_;
    }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }
    T value_or(T otherwise) const { return ok() ? *value_ : std::move(otherwise); }

private:
    std::optional<T> value_;
    int error_ = 0;
};

// Done, or the errno of the failure.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Errno failure) : error_(failure.value) {}
    // From a call that returns an errno, 0 when it went well.
    static Result from_errno(int err) { return err ? Result(Errno(err)) : Result(); }

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return error_; }

private:
    int error_ = 0;
};
