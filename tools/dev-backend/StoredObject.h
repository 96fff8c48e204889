#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace devbackend {

// One object of a class as the store keeps it.
struct StoredObject {
    std::string className;
    std::string objectId;
    std::string createdAt;
    std::string updatedAt;
    nlohmann::json acl = nlohmann::json::object();
    nlohmann::json fields = nlohmann::json::object();

    // The wire form: the fields plus "objectId", "createdAt", "updatedAt" and "ACL".
    nlohmann::json toJson() const
    {
        auto json = fields;
        json["objectId"] = objectId;
        json["createdAt"] = createdAt;
        json["updatedAt"] = updatedAt;
        json["ACL"] = acl;
        return json;
    }
};

// What a client or the seed hands the store for a new object.
struct NewObject {
    nlohmann::json fields = nlohmann::json::object();
    nlohmann::json acl = nlohmann::json::object();
};

} // namespace devbackend
