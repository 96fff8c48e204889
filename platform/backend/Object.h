#pragma once

#include "platform/backend/ACL.h"
#include "platform/backend/Error.h"
#include "platform/backend/ObjectRecord.h"
#include "platform/backend/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// A stored (or to be stored) object of a backend class. Object is a reference, as on the platform it
// stands in for: copies share one record, so the id and dates that a save assigns are seen through
// every copy.
class Object {
public:
    using SaveCompletion = std::function<void(bool success, std::optional<Error> error)>;

    explicit Object(std::string className);
    explicit Object(ObjectRecord record);

    const std::string& className() const { return record_->className; }
    std::optional<std::string> objectId() const { return record_->objectId; }
    std::optional<Date> createdAt() const { return record_->createdAt; }
    std::optional<Date> updatedAt() const { return record_->updatedAt; }

    std::optional<Value> get(const std::string& key) const;
    // Keys are non-empty and not one of the wire's own: "objectId", "createdAt", "updatedAt", "ACL".
    // Breaking that is a programmer mistake (std::invalid_argument).
    void set(const std::string& key, Value value);
    void remove(const std::string& key);
    std::vector<std::string> keys() const;

    std::optional<ACL> acl() const { return record_->acl; }
    void setACL(ACL acl) { record_->acl = acl; }

    // Creates the object on the backend (or updates it once it has an id) without blocking. On
    // success the id and dates are stored in the object before the completion runs. The completion
    // runs once, later, on the main queue that was current at the call.
    void saveInBackground(SaveCompletion completion = {});

    // A copy of the current data (what a save would send).
    ObjectRecord record() const { return *record_; }
    bool sharesRecordWith(const Object& other) const { return record_ == other.record_; }

    static bool isReservedKey(const std::string& key);

private:
    std::shared_ptr<ObjectRecord> record_;
};

} // namespace backend
