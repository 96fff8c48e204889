/*
 * Keeps this device's installation: load reads the JSON file in the data folder, or makes a new
 * random id and writes it, and keep rewrites the file whenever the object id changes. Saves send a
 * snapshot of the record to the service, and the reply returns to the main queue that was current
 * when the save began. saving_ and saveAgain_ let only one save run at a time: calls made during a
 * save fold into one follow-up save. A 101 or 404 server error on an update drops the object id
 * and saves again as a create.
 */
#include "platform/backend/Installation.h"

#include "platform/backend/Client.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/PartialFile.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace backend {

namespace {

std::string newInstallationId()
{
    // A version-4 UUID from the system's entropy source.
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    // Sixteen random bytes come from four 32-bit draws, each written low byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = device();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    // The high nibble of byte 6 becomes 4, the version.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 become binary 10, the variant.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    static const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give hex groups of 8-4-4-4-12, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

} // namespace

Installation::Installation(std::filesystem::path file, std::string installationId,
                           std::optional<std::string> objectId)
    : file_(std::move(file)), installationId_(std::move(installationId)), objectId_(std::move(objectId))
{
}

std::shared_ptr<Installation> Installation::current()
{
    return Client::currentInstallation();
}

foundation::Result<std::shared_ptr<Installation>> Installation::load(const std::filesystem::path& folder)
{
    std::error_code error;
    // An existing folder is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        return foundation::Result<std::shared_ptr<Installation>>::failure(
            "cannot create the data folder " + folder.string() + ": " + error.message());
    }
    foundation::PartialFile::removeStale(folder);
    std::filesystem::path file = folder / fileName;
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        // Parsing without exceptions yields a discarded value on bad text, which fails is_object
        // below. Unparsable content is therefore moved aside instead of throwing.
        auto json = nlohmann::json::parse(contents.str(), nullptr, false);
        // The file is used only if it holds a non-empty string installationId, and an objectId,
        // when present, that is a string. Other keys are ignored.
        bool usable = !in.bad() && json.is_object() && json.contains("installationId") &&
                      json["installationId"].is_string() &&
                      !json["installationId"].get<std::string>().empty() &&
                      (!json.contains("objectId") || json["objectId"].is_string());
        if (usable) {
            std::optional<std::string> objectId;
            if (json.contains("objectId")) {
                objectId = json["objectId"].get<std::string>();
            }
            return std::shared_ptr<Installation>(
                new Installation(file, json["installationId"].get<std::string>(), std::move(objectId)));
        }
        std::filesystem::path aside = file;
        aside += ".corrupt";
        std::filesystem::rename(file, aside, error);
        if (error) {
            return foundation::Result<std::shared_ptr<Installation>>::failure(
                "cannot move the unreadable " + file.string() + " aside: " + error.message());
        }
        foundation::Console::print("backend client: " + file.string() + " was unreadable; kept as " +
                                   aside.string() + " and a new installation was made");
    }
    // The new id is written before load returns, so it survives even if no save ever runs. A
    // failed write fails the whole load.
    auto installation =
        std::shared_ptr<Installation>(new Installation(file, newInstallationId(), std::nullopt));
    if (auto status = installation->keep(); !status) {
        return foundation::Result<std::shared_ptr<Installation>>::failure(status.error().message);
    }
    return installation;
}

foundation::Status Installation::keep() const
{
    // objectId is left out when there is none, which load accepts.
    nlohmann::json json{{"installationId", installationId_}};
    if (objectId_) {
        json["objectId"] = *objectId_;
    }
    return foundation::File::writeAtomically(file_, json.dump() + "\n");
}

void Installation::setDeviceTokenFromData(const std::vector<std::uint8_t>& token)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    // Each byte gives two lowercase hex digits, high nibble first, so {0x0a, 0xff} becomes "0aff".
    for (std::uint8_t byte : token) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    deviceToken_ = std::move(text);
}

InstallationRecord Installation::record() const
{
    return InstallationRecord{installationId_, objectId_, deviceToken_, channels_, deviceType_};
}

void Installation::saveInBackground()
{
    // Any number of calls during a running save lead to a single follow-up save.
    if (saving_) {
        saveAgain_ = true;
        return;
    }
    startSave();
}

void Installation::startSave()
{
    auto service = Client::service();
    // Without a service the error is recorded and saving_ stays false, so a later call tries
    // again.
    if (!service) {
        lastSaveError_ = Error{Error::Kind::NotInitialized, 0,
                               "saving the installation: the backend client is not initialized"};
        return;
    }
    saving_ = true;
    auto queue = dispatch::MainQueue::currentShared();
    // record() is a snapshot taken now. shared_from_this keeps the object alive until finishSave;
    // it works because load always creates it through a shared_ptr. The service may answer on any
    // thread, so the reply is moved to the captured queue first.
    service->saveInstallation(record(), [queue, self = shared_from_this()](SaveResponse response) mutable {
        queue->async(
            [self = std::move(self), response = std::move(response)]() { self->finishSave(response); });
    });
}

void Installation::finishSave(const SaveResponse& response)
{
    // Cleared first, so the startSave calls below can set it again.
    saving_ = false;
    const bool unknownToServer = response.error && response.error->kind == Error::Kind::Server &&
                                 (response.error->code == 101 || response.error->code == 404);
    // This applies only to updates (an object id was held). The retry sends no id and so creates
    // the record; a pending saveAgain_ waits until the retry finishes.
    if (unknownToServer && objectId_) {
        // The server lost the record (its data was reset): forget the id and create it again.
        objectId_.reset();
        if (auto status = keep(); !status) {
            foundation::Console::print("backend client: the installation's object id was not kept: " +
                                       status.error().message);
        }
        startSave();
        return;
    }
    if (response.error) {
        lastSaveError_ = response.error;
    } else {
        lastSaveError_.reset();
        // The file is rewritten only when the id changes, not on every successful update.
        if (response.objectId && response.objectId != objectId_) {
            objectId_ = response.objectId;
            if (auto status = keep(); !status) {
                foundation::Console::print("backend client: the installation's object id was not kept: " +
                                           status.error().message);
            }
        }
    }
    // The follow-up also runs after a failed save.
    if (saveAgain_) {
        saveAgain_ = false;
        startSave();
    }
}

} // namespace backend
