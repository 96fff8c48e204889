/*
 * Object is a handle onto a shared ObjectRecord: get, set, remove and keys edit that record's
 * values, so every copy sees each change. saveInBackground sends a copy of the record to the
 * service. On the main queue that was current at the call, it writes the returned id and dates
 * into the shared record, then runs the completion. Local failures go through the same delivery,
 * so the completion always runs later, never inside the call.
 */
#include "platform/backend/Object.h"

#include "platform/backend/Client.h"
#include "platform/backend/Service.h"
#include "platform/dispatch/MainQueue.h"

#include <stdexcept>

namespace backend {

Object::Object(std::string className) : record_(std::make_shared<ObjectRecord>())
{
    record_->className = std::move(className);
}

Object::Object(ObjectRecord record) : record_(std::make_shared<ObjectRecord>(std::move(record))) {}

bool Object::isReservedKey(const std::string& key)
{
    return key == "objectId" || key == "createdAt" || key == "updatedAt" || key == "ACL";
}

std::optional<Value> Object::get(const std::string& key) const
{
    auto found = record_->values.find(key);
    if (found == record_->values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void Object::set(const std::string& key, Value value)
{
    // Reserved and empty keys are rejected here; a record passed to the constructor is not
    // checked.
    if (key.empty() || isReservedKey(key)) {
        throw std::invalid_argument("backend::Object::set: \"" + key + "\" cannot be used as a key");
    }
    // An existing value under the key is replaced.
    record_->values.insert_or_assign(key, std::move(value));
}

void Object::remove(const std::string& key)
{
    // Removing a missing key does nothing.
    record_->values.erase(key);
}

std::vector<std::string> Object::keys() const
{
    std::vector<std::string> result;
    result.reserve(record_->values.size());
    for (const auto& entry : record_->values) {
        result.push_back(entry.first);
    }
    return result;
}

void Object::saveInBackground(SaveCompletion completion)
{
    auto queue = dispatch::MainQueue::currentShared();
    // Moved into the main-queue task, so that what the completion holds is released on the main thread.
    auto deliver = [queue, record = record_,
                    completion = std::move(completion)](SaveResponse response) mutable {
        queue->async([record = std::move(record), completion = std::move(completion),
                      response = std::move(response)]() {
            if (!response.error) {
                if (response.objectId) {
                    record->objectId = response.objectId;
                }
                if (response.createdAt) {
                    record->createdAt = response.createdAt;
                }
                // A create reply may carry only createdAt, and then updatedAt takes the same date.
                // An update reply carries updatedAt.
                if (response.updatedAt || response.createdAt) {
                    record->updatedAt = response.updatedAt ? response.updatedAt : response.createdAt;
                }
            }
            if (completion) {
                completion(!response.error, response.error);
            }
        });
    };
    auto fail = [&](Error::Kind kind, const std::string& reason) {
        // The error has code 0. deliver only posts to the queue, so even these early failures
        // reach the completion later.
        deliver({Error{kind, 0, "saving a \"" + record_->className + "\" object: " + reason}, {}, {}, {}});
    };
    if (!isValidClassName(record_->className)) {
        fail(Error::Kind::InvalidRequest, "the class name is not letters, digits and '_'");
        return;
    }
    auto service = Client::service();
    if (!service) {
        fail(Error::Kind::NotInitialized, "the backend client is not initialized");
        return;
    }
    // The record is copied here, so a set() made after the call does not change what is sent.
    service->saveObject(*record_, std::move(deliver));
}

} // namespace backend
