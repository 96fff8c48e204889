#pragma once

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace devbackend {

struct SortKey {
    std::string field;
    bool descending = false;
};

/*
 * The "order" parameter of a query: a comma list of field names, each with an optional '-' for
 * descending. Values compare as follows:
 * 1. A missing or null value sorts after every present value, in either direction.
 * 2. Present values of different kinds sort by kind: numbers, then strings, then booleans, then the
 *    rest (arrays, objects, files), which are all equal to one another.
 * 3. Numbers compare numerically (integers exactly), strings byte by byte (code point order for
 *    UTF-8), false before true.
 * 4. Descending reverses steps 2 and 3, never step 1. Objects equal on every key keep creation order.
 */
class QueryOrder {
public:
    static foundation::Result<QueryOrder> parse(std::string_view text);

    const std::vector<SortKey>& keys() const { return keys_; }
    // Stable, on the wire form of the objects.
    void sort(std::vector<nlohmann::json>& objects) const;
    bool precedes(const nlohmann::json& a, const nlohmann::json& b) const;

private:
    std::vector<SortKey> keys_;
};

} // namespace devbackend
