#pragma once

#include "platform/backend/Date.h"
#include "platform/backend/File.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace backend {

class Value;
using List = std::vector<Value>;
using Map = std::map<std::string, Value>;

// One value of an object's field, of exactly one kind. An integer is a JSON number written without
// fraction or exponent; 3.5 and 3.0 are numbers, "3" is text: callers that want an integer test for one.
class Value {
public:
    enum class Kind { Null, Text, Integer, Number, Boolean, File, Date, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(const char* text) : storage_(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T integer)
        : storage_(static_cast<std::int64_t>(integer))
    {
    }
    Value(double number) : storage_(number) {}
    Value(bool boolean) : storage_(boolean) {}
    Value(backend::File file) : storage_(std::move(file)) {}
    Value(backend::Date date) : storage_(date) {}
    Value(backend::List list) : storage_(std::move(list)) {}
    Value(backend::Map map) : storage_(std::move(map)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isFile() const { return kind() == Kind::File; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }

    // Each gives the value only when it is of that kind; none otherwise (no conversions).
    std::optional<std::string> asText() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asNumber() const;
    std::optional<bool> asBoolean() const;
    std::optional<backend::File> asFile() const;
    std::optional<backend::Date> asDate() const;
    std::optional<backend::List> asList() const;
    std::optional<backend::Map> asMap() const;

    // Borrowing access for lists and maps, without a copy; null when of another kind.
    const backend::List* listPointer() const { return std::get_if<backend::List>(&storage_); }
    const backend::Map* mapPointer() const { return std::get_if<backend::Map>(&storage_); }

    // Short readable form for messages and test output, e.g. `integer 3`, `text "a"`.
    std::string description() const;
    static const char* kindName(Kind kind);

    bool operator==(const Value&) const = default;

private:
    // Order matches Kind.
    std::variant<std::monostate, std::string, std::int64_t, double, bool, backend::File, backend::Date,
                 backend::List, backend::Map>
        storage_;
};

} // namespace backend
