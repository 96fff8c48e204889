#pragma once

#include "platform/foundation/Result.h"
#include "tools/dev-backend/StoredObject.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

struct sqlite3;

namespace devbackend {

/*
 * Objects per class, with their access-control lists, in one SQLite file.
 *
 * Each object is a row: class name, object id, creation and update times, the ACL and the fields as
 * JSON text, whether the ACL grants public read, and a sequence number that keeps creation order.
 * Every statement is parameterised; one connection is shared by the server's threads behind a mutex.
 * Class names starting with '_' (the installations) are the server's own and never reach the
 * client's class routes.
 */
class ObjectStore {
public:
    static foundation::Result<std::unique_ptr<ObjectStore>> open(const std::filesystem::path& file);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // True when the ACL gives everyone read access: {"*": {"read": true}}.
    static bool grantsPublicRead(const nlohmann::json& acl);

    foundation::Result<StoredObject> create(const std::string& className, const NewObject& object);
    // The objects of a class whose ACL grants public read, in creation order.
    foundation::Result<std::vector<StoredObject>> publiclyReadable(const std::string& className);
    // Any object, whatever its ACL (the server's own use and tests).
    foundation::Result<std::optional<StoredObject>> find(const std::string& className,
                                                         const std::string& objectId);
    // Every object of the class, whatever its ACL, in creation order.
    foundation::Result<std::vector<StoredObject>> all(const std::string& className);
    // Merges `changes` into the fields; the object must exist.
    foundation::Result<std::optional<StoredObject>>
    update(const std::string& className, const std::string& objectId, const nlohmann::json& changes);

    struct Upsert {
        StoredObject object;
        bool created = false;
    };
    // Updates the one object whose text field `key` equals `value` (merging the fields), or creates it.
    foundation::Result<Upsert> createOrUpdate(const std::string& className, const std::string& key,
                                              const std::string& value, const NewObject& object);

    // Creates the objects in one transaction together with the marker, unless the marker exists;
    // answers whether it created them.
    foundation::Result<bool> createOnce(const std::string& marker, const std::string& className,
                                        const std::vector<NewObject>& objects);
    foundation::Result<bool> hasMarker(const std::string& marker);

private:
    explicit ObjectStore(sqlite3* db);

    StoredObject insert(const std::string& className, const NewObject& object);
    StoredObject merge(StoredObject object, const nlohmann::json& changes);
    std::string newObjectId();

    sqlite3* db_;
    std::mutex mutex_;
    std::mt19937_64 idGenerator_;
};

} // namespace devbackend
