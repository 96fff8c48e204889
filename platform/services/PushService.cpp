/*
 * Supplies the remote-notification device token: random bytes of a fixed size, kept as lowercase
 * hex in a file in the data directory and read back on later registrations. install makes a
 * PushService the current registrar. registerDevice runs deviceToken on the shared worker pool and
 * calls the completion there. setFailure makes registrations fail with the given error until it is
 * cleared; a mutex that deviceToken also holds serializes both.
 */
#include "platform/services/PushService.h"

#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace services {

namespace {

std::string toHex(const ui::DeviceToken& token)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : token) {
        // High nibble first: byte 0x3c becomes "3c".
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

std::optional<ui::DeviceToken> fromHex(std::string_view text)
{
    // Trailing CR and LF are dropped, so the newline written after the token is accepted.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // Only the exact length is accepted, and upper-case digits are rejected, matching what toHex
    // writes.
    if (text.size() != 2 * PushService::tokenSize) {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    ui::DeviceToken token;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]);
        int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "3c" gives 3 << 4 | 12 = 0x3c.
        token.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return token;
}

foundation::Result<ui::DeviceToken> randomToken()
{
    ui::DeviceToken token(PushService::tokenSize);
    std::size_t filled = 0;
    while (filled < token.size()) {
        // getrandom may fill fewer bytes than asked, so the loop resumes at the filled offset;
        // EINTR simply retries.
        ssize_t got = ::getrandom(token.data() + filled, token.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return foundation::Result<ui::DeviceToken>::failure(
                std::string("push service: no random bytes for a token: ") + std::strerror(errno), errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    return token;
}

} // namespace

PushService::PushService(std::filesystem::path dataDirectory) : file_(std::move(dataDirectory) / fileName) {}

void PushService::install()
{
    ui::RemoteNotificationRegistrar::setCurrent(
        std::make_shared<PushService>(foundation::Paths::dataDirectory()));
}

void PushService::setFailure(std::optional<foundation::Error> failure)
{
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
}

void PushService::registerDevice(Completion completion)
{
    dispatch::WorkerPool::shared().async(
        [self = shared_from_this(), completion = std::move(completion)] { completion(self->deviceToken()); });
}

foundation::Result<ui::DeviceToken> PushService::deviceToken()
{
    using Outcome = foundation::Result<ui::DeviceToken>;
    // One registration at a time, so two first registrations cannot make two different tokens.
    std::lock_guard lock(mutex_);
    if (failure_) {
        // A set failure takes precedence over any stored token.
        return *failure_;
    }
    std::error_code error;
    // An error from exists counts as no file, so a new token is made and written.
    if (std::filesystem::exists(file_, error)) {
        auto text = foundation::File::read(file_);
        if (!text) {
            return Outcome::failure("push service: cannot read the token: " + text.error().message,
                                    text.error().code);
        }
        // A malformed file falls through, and the new token overwrites it.
        if (auto token = fromHex(*text)) {
            return *token;
        }
        // Only a random number is lost; the next registration on the backend carries the new one.
        foundation::Console::print("push service: the token in " + file_.string() +
                                   " is malformed; making a new one");
    }
    auto token = randomToken();
    if (!token) {
        return token;
    }
    // The token is written before it is returned, so a later call reads back the same token; when
    // the write fails, the token is not handed out.
    if (auto kept = foundation::File::writeAtomically(file_, toHex(*token) + "\n"); !kept) {
        return Outcome::failure("push service: cannot keep the token: " + kept.error().message,
                                kept.error().code);
    }
    return token;
}

} // namespace services
