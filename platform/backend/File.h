#pragma once

#include "platform/backend/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// A file stored by the backend: its name and the absolute URL its bytes are served from.
class File {
public:
    using DataCompletion =
        std::function<void(std::optional<std::vector<std::uint8_t>> data, std::optional<Error> error)>;

    File(std::string name, std::string url) : name_(std::move(name)), url_(std::move(url)) {}

    const std::string& name() const { return name_; }
    const std::string& url() const { return url_; }

    // Fetches the bytes through the started client. The completion runs later on the main queue that
    // was current at the call, never inside this call.
    void getDataInBackground(DataCompletion completion) const;

    bool operator==(const File&) const = default;

private:
    std::string name_;
    std::string url_;
};

} // namespace backend
