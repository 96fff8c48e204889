/*
 * Implements Value's typed accessors and its readable description. Each as… accessor copies the
 * stored alternative out only when the value is of that kind. description() writes the kind name
 * followed by the content, recursing through lists and maps.
 */
#include "platform/backend/Value.h"

#include <sstream>

namespace backend {

namespace {

// Returns a copy of the alternative of type T when the variant holds it, and none otherwise, so a
// stored integer 3 asked for as a double gives none rather than 3.0.
template <typename T, typename Storage> std::optional<T> pick(const Storage& storage)
{
    if (const T* value = std::get_if<T>(&storage)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> Value::asText() const
{
    return pick<std::string>(storage_);
}
std::optional<std::int64_t> Value::asInteger() const
{
    return pick<std::int64_t>(storage_);
}
std::optional<double> Value::asNumber() const
{
    return pick<double>(storage_);
}
std::optional<bool> Value::asBoolean() const
{
    return pick<bool>(storage_);
}
std::optional<File> Value::asFile() const
{
    return pick<File>(storage_);
}
std::optional<Date> Value::asDate() const
{
    return pick<Date>(storage_);
}
std::optional<List> Value::asList() const
{
    return pick<List>(storage_);
}
std::optional<Map> Value::asMap() const
{
    return pick<Map>(storage_);
}

const char* Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Text:
        return "text";
    case Kind::Integer:
        return "integer";
    case Kind::Number:
        return "number";
    case Kind::Boolean:
        return "boolean";
    case Kind::File:
        return "file";
    case Kind::Date:
        return "date";
    case Kind::List:
        return "list";
    case Kind::Map:
        return "map";
    }
    // Reached only for a Kind outside the enumerators, since every listed case returns.
    return "unknown";
}

std::string Value::description() const
{
    std::ostringstream out;
    out << kindName(kind());
    switch (kind()) {
    case Kind::Null:
        break;
    case Kind::Text:
        out << " \"" << std::get<std::string>(storage_) << '"';
        break;
    case Kind::Integer:
        out << ' ' << std::get<std::int64_t>(storage_);
        break;
    case Kind::Number:
        // Written with the stream's default formatting, so 3.0 shows as `number 3` and 0.1234567
        // as `number 0.123457`.
        out << ' ' << std::get<double>(storage_);
        break;
    case Kind::Boolean:
        out << (std::get<bool>(storage_) ? " true" : " false");
        break;
    case Kind::File:
        out << ' ' << std::get<File>(storage_).name();
        break;
    case Kind::Date:
        out << ' ' << formatIsoDate(std::get<Date>(storage_));
        break;
    case Kind::List: {
        out << " [";
        const char* separator = "";
        for (const Value& item : std::get<List>(storage_)) {
            // Each item gets its own kind-prefixed description, e.g. `list [integer 1, text "a"]`.
            out << separator << item.description();
            separator = ", ";
        }
        out << ']';
        break;
    }
    case Kind::Map: {
        out << " {";
        const char* separator = "";
        // Maps print in std::map key order, so {b: 1, a: 2} shows as `map {a: integer 2, b:
        // integer 1}`.
        for (const auto& [key, item] : std::get<Map>(storage_)) {
            out << separator << key << ": " << item.description();
            separator = ", ";
        }
        out << '}';
        break;
    }
    }
    return out.str();
}

} // namespace backend
