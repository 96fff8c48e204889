#pragma once

#include "platform/backend/Error.h"
#include "platform/backend/Object.h"
#include "platform/backend/Service.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// A query on one class: sort keys in priority order and an optional result limit.
class Query {
public:
    using FindCompletion =
        std::function<void(std::optional<std::vector<Object>> objects, std::optional<Error> error)>;

    explicit Query(std::string className);

    // The orderBy… calls replace every sort key; the add… calls append one of lower priority.
    Query& orderByAscending(std::string key);
    Query& orderByDescending(std::string key);
    Query& addAscendingOrder(std::string key);
    Query& addDescendingOrder(std::string key);
    Query& limit(int count);

    const QueryRequest& request() const { return request_; }

    // Runs the query without blocking. The completion runs once, later, on the main queue that was
    // current at the call, with the objects in the query's order, or an error, or (when the backend
    // said nothing) neither.
    void findObjectsInBackground(FindCompletion completion) const;

private:
    QueryRequest request_;
};

} // namespace backend
