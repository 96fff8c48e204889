#pragma once

#include "platform/foundation/Result.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace foundation {

/*
 * User defaults: a small typed key-value store kept in one JSON object file.
 *
 * 1. Opening removes the temporaries of killed writers in the file's folder (PartialFile), then
 *    reads the file once. A missing file is an empty store. A file that cannot be read, is not a JSON
 *    object or goes past JsonReader's bounds (nested more than 64 deep, say) is renamed aside
 *    (".corrupt", ".corrupt-2", ...) with one console warning and the store starts empty; the bad
 *    file is never written over. If it cannot even be moved, this store keeps its values in memory
 *    only.
 * 2. Setters change the values in memory at once and wake a writer thread, so the caller never waits
 *    for the disk. The writer always takes the latest values: a burst of changes costs one write.
 * 3. Every write replaces the file atomically and durably (File::writeAtomically), as compact JSON. A
 *    failed write leaves the previous file as it was, is reported once on the console, and is tried
 *    again with the next change or flush.
 * 4. flush() blocks until every change made before it is written (or has failed). The application
 *    calls it before it exits; the destructor writes what is pending too.
 */
class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process-wide store, opened on first use from standardFile(). Replaceable (tests).
    static UserDefaults& standard();
    static std::shared_ptr<UserDefaults> standardShared();
    static std::shared_ptr<UserDefaults> setStandard(std::shared_ptr<UserDefaults> defaults);
    // Paths::configDirectory() / "defaults.json".
    static std::filesystem::path standardFile();

    // The stored value, or none when the key holds nothing: also the presence test.
    std::optional<nlohmann::json> objectForKey(std::string_view key) const;
    // 0 when absent or not a number; fractions are cut off, Booleans count as 0 and 1.
    std::int64_t integerForKey(std::string_view key) const;
    // false when absent; numbers count as true when not zero.
    bool boolForKey(std::string_view key) const;
    // None when absent or not text.
    std::optional<std::string> stringForKey(std::string_view key) const;

    void setInteger(std::int64_t value, std::string_view key);
    // A counter: 1 when the key is absent, else integerForKey + 1, staying at the largest integer once
    // there. Returns the new count.
    std::int64_t incrementInteger(std::string_view key);
    void setBool(bool value, std::string_view key);
    void setObject(std::string value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    Status flush();
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void change(std::string_view key, nlohmann::json value);
    void writerLoop();

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable written_;
    nlohmann::json values_ = nlohmann::json::object();
    std::uint64_t changeCount_ = 0;  // changes (and retry requests) made so far
    std::uint64_t writtenCount_ = 0; // changes covered by the latest write attempt
    Status lastWrite_ = succeeded();
    std::optional<std::string> persistenceOff_; // why nothing may be written, when so
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace foundation
