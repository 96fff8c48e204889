/*
 * Parses an "order" parameter into sort keys and sorts objects in wire form by them. parse splits
 * the text at commas into SortKeys, and sort runs a stable sort with precedes as its less-than.
 * precedes walks the keys in order: valueOf treats a missing or null field as absent, and
 * comparePresent ranks present values by kind and then by value. The first key on which two
 * objects differ decides, and objects equal on every key keep their input order.
 */
#include "tools/dev-backend/QueryOrder.h"

#include "tools/dev-backend/FieldName.h"

#include <algorithm>

namespace devbackend {

namespace {

// Numbers rank first. Arrays, objects and any other non-null kind share rank 3, and comparePresent
// treats them as equal.
int kindRank(const nlohmann::json& value)
{
    if (value.is_number()) {
        return 0;
    }
    if (value.is_string()) {
        return 1;
    }
    if (value.is_boolean()) {
        return 2;
    }
    return 3;
}

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A float against an integer compares both as doubles. Two integers compare exactly: first by
// sign, then within the signed or unsigned type that fits both.
int compareNumbers(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.is_number_float() || b.is_number_float()) {
        return threeWay(a.get<double>(), b.get<double>());
    }
    // Integers exactly, whether stored signed or unsigned.
    bool aNegative = a.is_number_integer() && !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
    bool bNegative = b.is_number_integer() && !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
    // A negative value against a non-negative one is settled by sign alone. For example, -1
    // against an unsigned 18446744073709551615 returns -1 without converting either value to the
    // other's type.
    if (aNegative != bNegative) {
        return aNegative ? -1 : 1;
    }
    if (aNegative) {
        return threeWay(a.get<std::int64_t>(), b.get<std::int64_t>());
    }
    return threeWay(a.get<std::uint64_t>(), b.get<std::uint64_t>());
}

int comparePresent(const nlohmann::json& a, const nlohmann::json& b)
{
    int rank = threeWay(kindRank(a), kindRank(b));
    if (rank != 0) {
        return rank;
    }
    if (a.is_number()) {
        return compareNumbers(a, b);
    }
    if (a.is_string()) {
        return threeWay(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
    }
    if (a.is_boolean()) {
        return threeWay(a.get<bool>(), b.get<bool>());
    }
    return 0;
}

const nlohmann::json* valueOf(const nlohmann::json& object, const std::string& field)
{
    auto found = object.find(field);
    // A null value is treated like a missing field, so both sort last.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

foundation::Result<QueryOrder> QueryOrder::parse(std::string_view text)
{
    QueryOrder order;
    std::size_t start = 0;
    while (true) {
        auto comma = text.find(',', start);
        auto item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        SortKey key;
        // Each comma-separated item stands on its own, so "-score,name" gives two keys. An empty
        // item from a leading or trailing comma must also pass isFieldName.
        if (!item.empty() && item.front() == '-') {
            key.descending = true;
            item.remove_prefix(1);
        }
        if (!isFieldName(item)) {
            // Only the first 64 characters of the text are echoed back in the message.
            auto quoted = text.size() <= 64 ? std::string(text) : std::string(text.substr(0, 64)) + "...";
            return foundation::Result<QueryOrder>::failure(
                "invalid order \"" + quoted + "\": each key is a field name, optionally after '-'");
        }
        key.field = std::string(item);
        order.keys_.push_back(std::move(key));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return order;
}

bool QueryOrder::precedes(const nlohmann::json& a, const nlohmann::json& b) const
{
    for (const auto& key : keys_) {
        const auto* left = valueOf(a, key.field);
        const auto* right = valueOf(b, key.field);
        // When exactly one side is missing, the present side goes first whatever the direction. If
        // a has score 3 and b lacks it, precedes(a, b) is true and precedes(b, a) is false. When
        // both are missing, the next key decides.
        if (!left || !right) {
            if (left || right) {
                return left != nullptr;
            }
            continue;
        }
        int result = comparePresent(*left, *right);
        if (result != 0) {
            // Descending flips only the result of comparing two present values.
            return key.descending ? result > 0 : result < 0;
        }
    }
    // Equal on every key gives false both ways, so stable_sort keeps the incoming order.
    return false;
}

void QueryOrder::sort(std::vector<nlohmann::json>& objects) const
{
    std::stable_sort(objects.begin(), objects.end(),
                     [this](const nlohmann::json& a, const nlohmann::json& b) { return precedes(a, b); });
}

} // namespace devbackend
