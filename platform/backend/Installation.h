#pragma once

#include "platform/backend/Error.h"
#include "platform/backend/Service.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

/*
 * This device's installation record on the backend: a random installation id made once and kept,
 * with the backend's object id once the record exists there, in "backend-installation.json" in the
 * data folder. The first save creates the record, later saves update it. A save asked for while one
 * is under way runs after it (so it updates instead of creating a second record), with the values
 * current when it starts. An update of a record the server no longer knows creates it again. Saves
 * report to nobody; `lastSaveError` keeps the latest failure.
 */
class Installation : public std::enable_shared_from_this<Installation> {
public:
    static constexpr const char* fileName = "backend-installation.json";

    // None until the client is started (or when its folder could not be used).
    static std::shared_ptr<Installation> current();

    // Reads the kept ids from `folder`, or makes and keeps a new installation id. A file that cannot
    // be read as ours is moved aside to "<file>.corrupt" (never overwritten) and a new id is made.
    static foundation::Result<std::shared_ptr<Installation>> load(const std::filesystem::path& folder);

    const std::string& installationId() const { return installationId_; }
    const std::optional<std::string>& objectId() const { return objectId_; }
    const std::optional<std::string>& deviceToken() const { return deviceToken_; }
    const std::vector<std::string>& channels() const { return channels_; }
    const std::string& deviceType() const { return deviceType_; }

    // Kept as lowercase hex, two digits per byte in order; an empty token is an empty text.
    void setDeviceTokenFromData(const std::vector<std::uint8_t>& token);
    void setChannels(std::vector<std::string> channels) { channels_ = std::move(channels); }

    void saveInBackground();
    bool isSaving() const { return saving_; }
    const std::optional<Error>& lastSaveError() const { return lastSaveError_; }

private:
    Installation(std::filesystem::path file, std::string installationId, std::optional<std::string> objectId);
    InstallationRecord record() const;
    void startSave();
    void finishSave(const SaveResponse& response);
    foundation::Status keep() const;

    std::filesystem::path file_;
    std::string installationId_;
    std::optional<std::string> objectId_;
    std::optional<std::string> deviceToken_;
    std::vector<std::string> channels_;
    std::string deviceType_ = "linux";
    bool saving_ = false;
    bool saveAgain_ = false;
    std::optional<Error> lastSaveError_;
};

} // namespace backend
