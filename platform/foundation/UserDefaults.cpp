/*
 * A key-value store held in a JSON object, loaded once from a file and saved by a background
 * thread. Setters change values_ under mutex_, raise changeCount_ and wake the writer. writerLoop
 * dumps a snapshot under the lock, writes it atomically with the lock released, then records
 * writtenCount_ and lastWrite_, so flush can wait for a given change number. Several quick changes
 * may go out as one write. At load, a file that cannot be read is renamed aside; if even that
 * fails, saving is switched off and each write reports why. A shared standard instance is made
 * lazily under standardMutex and can be replaced.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/PartialFile.h"
#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>

namespace foundation {

namespace {

// standardMutex guards only standardDefaults.
std::mutex standardMutex;
std::shared_ptr<UserDefaults> standardDefaults;

// Renames `file` to the first free name of file.corrupt, file.corrupt-2, ... without replacing
// anything that is already there.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file)
{
    // Attempts 1 to 999 try ".corrupt", then ".corrupt-2" up to ".corrupt-999".
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path aside = file;
        aside += attempt == 1 ? ".corrupt" : ".corrupt-" + std::to_string(attempt);
        // With RENAME_NOREPLACE the rename fails with EEXIST rather than replacing an existing
        // file.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno == EINVAL) { // a file system without RENAME_NOREPLACE
            std::error_code ignored;
            // Without kernel help, a name that exists is skipped first and the plain rename is
            // tried only on a free one.
            if (std::filesystem::exists(aside, ignored)) {
                continue;
            }
            if (std::rename(file.c_str(), aside.c_str()) == 0) {
                return aside;
            }
        }
        // Any other error ends the search with that errno.
        int code = errno;
        return Result<std::filesystem::path>::failure(std::strerror(code), code);
    }
    return Result<std::filesystem::path>::failure("no free name to move it to", EEXIST);
}

// 0 when not a number; fractions are cut off, Booleans count as 0 and 1.
std::int64_t integerOf(const nlohmann::json& value)
{
    // nlohmann reports unsigned values as integers as well, hence the exclusion.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // For example, 2^63 is clamped to 9223372036854775807.
        return number > largest ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(number);
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        // Outside this range the conversion would be undefined.
        if (!std::isfinite(number) || number >= 9.2233720368547758e18 || number < -9.2233720368547758e18) {
            return 0;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return 0;
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file))
{
    // Loading finishes before the writer starts, so the writer never sees half-loaded values.
    load();
    writer_ = std::thread([this] { writerLoop(); });
}

UserDefaults::~UserDefaults()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the writer cannot miss the wake-up. It still writes any pending
        // change before returning, so join waits for that final save.
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

UserDefaults& UserDefaults::standard()
{
    // Returns a reference into the shared instance, created on first use.
    return *standardShared();
}

std::shared_ptr<UserDefaults> UserDefaults::standardShared()
{
    std::lock_guard lock(standardMutex);
    if (!standardDefaults) {
        standardDefaults = std::make_shared<UserDefaults>(standardFile());
    }
    return standardDefaults;
}

// Returns the previous instance. Passing null makes the next standard() build a new one from
// standardFile.
std::shared_ptr<UserDefaults> UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults)
{
    std::lock_guard lock(standardMutex);
    std::swap(standardDefaults, defaults);
    return defaults;
}

std::filesystem::path UserDefaults::standardFile()
{
    return Paths::configDirectory() / "defaults.json";
}

void UserDefaults::load()
{
    // A file with no folder in its path is looked for in the current folder.
    PartialFile::removeStale(file_.has_parent_path() ? file_.parent_path() : ".");
    std::error_code error;
    // symlink_status counts a dangling link as present. A missing file simply leaves the defaults
    // empty, with no message.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, error))) {
        return;
    }
    std::string problem;
    if (auto contents = File::read(file_); !contents) {
        problem = contents.error().message;
    } else {
        // The values stored here are flat; a file nested deeper is not one of ours, and writing it back
        // would recurse as deep as it goes.
        auto parsed = JsonReader::parse(*contents);
        if (!parsed) {
            problem = parsed.error().message;
        } else if (!parsed->is_object()) {
            problem = "it does not hold a JSON object";
        } else {
            values_ = std::move(*parsed);
            return;
        }
    }

    // Moving the file aside keeps the next save from replacing the unreadable content.
    auto aside = moveAside(file_);
    if (aside) {
        Console::print("User defaults in " + file_.string() + " could not be read (" + problem +
                       "); the file was moved to " + aside->string() + " and the defaults start empty");
        return;
    }
    // Once set, every write fails with this reason instead of touching the file.
    persistenceOff_ = "the unreadable file " + file_.string() + " could not be moved aside";
    Console::print("User defaults in " + file_.string() + " could not be read (" + problem +
                   ") nor moved aside (" + aside.error().message +
                   "); the defaults start empty and changes are not saved");
}

std::optional<nlohmann::json> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // A stored null is treated the same as a missing key.
    if (found == values_.end() || found->is_null()) {
        return std::nullopt;
    }
    // A copy is returned, so the caller holds no reference into values_ once the lock is released.
    return *found;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? integerOf(*value) : 0;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        // Any non-zero number is true, so 0.5 gives true. Strings and other types give false.
        return value->get<double>() != 0.0;
    }
    return false;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

void UserDefaults::setInteger(std::int64_t value, std::string_view key)
{
    change(key, value);
}

std::int64_t UserDefaults::incrementInteger(std::string_view key)
{
    std::int64_t next = 1;
    {
        std::lock_guard lock(mutex_);
        // operator[] inserts null for a missing key, which then starts the count at 1. A stored
        // string such as "5" reads as 0 and so gives 1, and the largest int64 stays where it is.
        auto& value = values_[std::string(key)];
        if (!value.is_null()) {
            const std::int64_t count = integerOf(value);
            next = count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
        }
        value = next;
        ++changeCount_;
    }
    changed_.notify_one();
    return next;
}

void UserDefaults::setBool(bool value, std::string_view key)
{
    change(key, value);
}

void UserDefaults::setObject(std::string value, std::string_view key)
{
    change(key, std::move(value));
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key);
        // Removing a missing key changes nothing and so triggers no write.
        if (found == values_.end()) {
            return;
        }
        values_.erase(found);
        ++changeCount_;
    }
    changed_.notify_one();
}

void UserDefaults::change(std::string_view key, nlohmann::json value)
{
    {
        std::lock_guard lock(mutex_);
        values_[std::string(key)] = std::move(value);
        ++changeCount_;
    }
    changed_.notify_one();
}

Status UserDefaults::flush()
{
    std::unique_lock lock(mutex_);
    // With nothing pending and the last write failed, the count is raised so the writer tries
    // again and flush has something to wait for.
    if (changeCount_ == writtenCount_ && !lastWrite_.ok()) {
        ++changeCount_; // try the failed write again
        changed_.notify_one();
    }
    const std::uint64_t target = changeCount_;
    written_.wait(lock, [&] { return writtenCount_ >= target; });
    // The status may come from a later write that also covered newer changes.
    return lastWrite_;
}

void UserDefaults::writerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || changeCount_ != writtenCount_; });
        if (changeCount_ == writtenCount_) {
            return; // stopping, nothing pending
        }
        // Changes made while the lock is released leave changeCount_ above target, so the loop
        // writes again.
        const std::uint64_t target = changeCount_;
        // Invalid UTF-8 in a text value must not make the whole store unwritable.
        // Compact, so that a file is never written back larger than it was read.
        std::string bytes = values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        // Copied under the lock, because it is read again after unlock.
        const std::optional<std::string> off = persistenceOff_;
        lock.unlock();

        Status status = off ? Status::failure("user defaults are not saved: " + *off)
                            : File::writeAtomically(file_, bytes);

        lock.lock();
        // Only the change from success to failure is printed, so repeated failures print once.
        // When saving is off, load has already reported it.
        const bool firstFailure = lastWrite_.ok() && !status.ok();
        writtenCount_ = target;
        lastWrite_ = status;
        if (firstFailure && !off) {
            Console::print("User defaults could not be saved: " + status.error().message);
        }
        // notify_all, because several flush calls may be waiting for different targets.
        written_.notify_all();
    }
}

} // namespace foundation
