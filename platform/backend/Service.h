#pragma once

#include "platform/backend/Error.h"
#include "platform/backend/File.h"
#include "platform/backend/ObjectRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct SortKey {
    std::string key;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
};

struct QueryRequest {
    std::string className;
    std::vector<SortKey> order;
    std::optional<int> limit;
};

// A query's answer. Both fields empty is a legal answer ("neither objects nor an error").
struct QueryResponse {
    std::optional<std::vector<ObjectRecord>> objects;
    std::optional<Error> error;
};

// What a successful save assigned; on failure only `error` is set.
struct SaveResponse {
    std::optional<Error> error;
    std::optional<std::string> objectId;
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;
};

struct FileResponse {
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<Error> error;
};

// The installation record as it goes on the wire.
struct InstallationRecord {
    std::string installationId;
    std::optional<std::string> objectId;    // none: create; otherwise update
    std::optional<std::string> deviceToken; // lowercase hex
    std::vector<std::string> channels;
    std::string deviceType;
    bool operator==(const InstallationRecord&) const = default;
};

// The transport behind the client. Implementations may answer on any thread, and even inside the
// call: the public classes (Query, Object, File, Installation) always hop to the main queue that was
// current when the request started, so callers never see either.
class Service {
public:
    virtual ~Service() = default;

    virtual void findObjects(QueryRequest request, std::function<void(QueryResponse)> done) = 0;
    // Creates the object when it has no id, otherwise updates it.
    virtual void saveObject(ObjectRecord record, std::function<void(SaveResponse)> done) = 0;
    virtual void saveInstallation(InstallationRecord record, std::function<void(SaveResponse)> done) = 0;
    virtual void fetchFile(File file, std::function<void(FileResponse)> done) = 0;
};

} // namespace backend
