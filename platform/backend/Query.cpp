/*
 * Builds a QueryRequest with chainable setters and runs it. findObjectsInBackground checks the
 * class name, the sort keys and the limit locally, and reports problems through the same
 * main-queue delivery as service replies. Each returned record becomes a new Object with its own
 * shared record. The orderBy calls start a new ordering, and the add calls append tie-breakers.
 */
#include "platform/backend/Query.h"

#include "platform/backend/Client.h"
#include "platform/dispatch/MainQueue.h"

namespace backend {

Query::Query(std::string className)
{
    request_.className = std::move(className);
}

Query& Query::orderByAscending(std::string key)
{
    // Clearing makes orderBy start over. For example,
    // orderByAscending("score").addDescendingOrder("name") sorts by score ascending, then by name
    // descending among equal scores.
    request_.order.clear();
    return addAscendingOrder(std::move(key));
}

Query& Query::orderByDescending(std::string key)
{
    request_.order.clear();
    return addDescendingOrder(std::move(key));
}

Query& Query::addAscendingOrder(std::string key)
{
    request_.order.push_back({std::move(key), false});
    return *this;
}

Query& Query::addDescendingOrder(std::string key)
{
    // true marks a descending key.
    request_.order.push_back({std::move(key), true});
    return *this;
}

Query& Query::limit(int count)
{
    // The value is stored unchecked; a negative limit is rejected only when the query runs, and 0
    // is allowed.
    request_.limit = count;
    return *this;
}

void Query::findObjectsInBackground(FindCompletion completion) const
{
    auto queue = dispatch::MainQueue::currentShared();
    // Moved into the main-queue task, so that what the completion holds is released on the main thread.
    auto deliver = [queue, completion = std::move(completion)](QueryResponse response) mutable {
        queue->async([completion = std::move(completion), response = std::move(response)]() mutable {
            // Without a completion the response is dropped, on the main thread.
            if (!completion) {
                return;
            }
            std::optional<std::vector<Object>> objects;
            // Objects are handed over only when there is no error. An empty service answer gives
            // neither objects nor an error.
            if (response.objects && !response.error) {
                objects.emplace();
                objects->reserve(response.objects->size());
                for (ObjectRecord& record : *response.objects) {
                    objects->emplace_back(std::move(record));
                }
            }
            completion(std::move(objects), std::move(response.error));
        });
    };
    const std::string route = "query on \"" + request_.className + "\"";
    auto fail = [&](Error::Kind kind, const std::string& reason) {
        deliver({std::nullopt, Error{kind, 0, route + ": " + reason}});
    };
    if (!isValidClassName(request_.className)) {
        fail(Error::Kind::InvalidRequest, "the class name is not letters, digits and '_'");
        return;
    }
    for (const SortKey& key : request_.order) {
        // Sort keys follow the class-name rule, so a key may not start with a digit or hold other
        // characters.
        if (!isValidClassName(key.key)) {
            fail(Error::Kind::InvalidRequest,
                 "the sort key \"" + key.key + "\" is not letters, digits and '_'");
            return;
        }
    }
    if (request_.limit && *request_.limit < 0) {
        fail(Error::Kind::InvalidRequest, "the limit " + std::to_string(*request_.limit) + " is negative");
        return;
    }
    auto service = Client::service();
    if (!service) {
        fail(Error::Kind::NotInitialized, "the backend client is not initialized");
        return;
    }
    // request_ is copied, so changing the query afterwards does not affect this request.
    service->findObjects(request_, std::move(deliver));
}

} // namespace backend
