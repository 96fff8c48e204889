/*
 * Orders values and records for a query's sort keys. rank groups the kinds, and compareValues
 * breaks ties within a group. sortRecords applies the keys in priority order to each pair of
 * records, taking createdAt, updatedAt and objectId from the record's own fields and every other
 * key from its values.
 */
#include "platform/backend/ValueOrdering.h"

#include <algorithm>

namespace backend {

namespace {

// Integers and fractional numbers share rank 0 so that they sort together; null, files, lists and
// maps all fall to rank 4.
int rank(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Number:
        return 0;
    case Value::Kind::Text:
        return 1;
    case Value::Kind::Boolean:
        return 2;
    case Value::Kind::Date:
        return 3;
    default:
        return 4;
    }
}

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareValues(const Value& a, const Value& b)
{
    int ra = rank(a), rb = rank(b);
    if (ra != rb) {
        return threeWay(ra, rb);
    }
    switch (ra) {
    case 0:
        // Two integers compare exactly, without going through double, which would merge values
        // above 2^53. Mixed pairs are converted to double, so integer 3 against number 3.5 gives
        // -1.
        if (a.isInteger() && b.isInteger()) {
            return threeWay(*a.asInteger(), *b.asInteger());
        } else {
            double x = a.isInteger() ? static_cast<double>(*a.asInteger()) : *a.asNumber();
            double y = b.isInteger() ? static_cast<double>(*b.asInteger()) : *b.asNumber();
            return threeWay(x, y);
        }
    case 1:
        return threeWay(*a.asText(), *b.asText());
    case 2:
        return threeWay(*a.asBoolean(), *b.asBoolean());
    case 3:
        return threeWay(*a.asDate(), *b.asDate());
    default:
        return 0;
    }
}

void sortRecords(std::vector<ObjectRecord>& records, const std::vector<SortKey>& order)
{
    if (order.empty()) {
        return;
    }
    auto field = [](const ObjectRecord& record, const std::string& key) -> std::optional<Value> {
        // These keys read the record's metadata when it is set, and otherwise fall through to an
        // ordinary field of the same name.
        if (key == "createdAt" && record.createdAt) {
            return Value(*record.createdAt);
        }
        if (key == "updatedAt" && record.updatedAt) {
            return Value(*record.updatedAt);
        }
        if (key == "objectId" && record.objectId) {
            return Value(*record.objectId);
        }
        auto found = record.values.find(key);
        return found == record.values.end() ? std::nullopt : std::optional<Value>(found->second);
    };
    std::stable_sort(records.begin(), records.end(), [&](const ObjectRecord& a, const ObjectRecord& b) {
        for (const SortKey& key : order) {
            auto x = field(a, key.key);
            auto y = field(b, key.key);
            bool xMissing = !x || x->isNull();
            bool yMissing = !y || y->isNull();
            if (xMissing || yMissing) {
                if (xMissing != yMissing) {
                    // With a descending key where b is missing and a is present, this returns
                    // true, so a comes before b. When both are missing, the next key decides.
                    return yMissing; // missing last, whatever the direction
                }
                continue;
            }
            int c = compareValues(*x, *y);
            if (c != 0) {
                return key.descending ? c > 0 : c < 0;
            }
        }
        return false;
    });
}

} // namespace backend
