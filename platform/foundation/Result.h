#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace foundation {

// What went wrong, said so that a reader knows what failed and with which input.
struct Error {
    std::string message;
    int code = 0;
};

// The outcome of fallible work: a value or an Error. Reading the wrong side is a programmer mistake.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    static Result failure(std::string message, int code = 0) { return Result(Error{std::move(message), code}); }

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        if (!ok()) {
            throw std::logic_error("Result::value on an error: " + error().message);
        }
        return std::get<T>(state_);
    }
    const T& value() const { return const_cast<Result*>(this)->value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const Error& error() const
    {
        if (ok()) {
            throw std::logic_error("Result::error on a value");
        }
        return std::get<Error>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// For work that yields nothing but may fail.
struct Success {};
using Status = Result<Success>;
inline Status succeeded() { return Success{}; }

} // namespace foundation
