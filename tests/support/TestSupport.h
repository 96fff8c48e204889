#pragma once

#include "platform/dispatch/MainQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Installs a main queue on a virtual clock as the process's current queue for one test.
class VirtualMainQueue {
public:
    VirtualMainQueue();
    ~VirtualMainQueue();
    VirtualMainQueue(const VirtualMainQueue&) = delete;
    VirtualMainQueue& operator=(const VirtualMainQueue&) = delete;

    dispatch::MainQueue& queue() { return *queue_; }
    dispatch::VirtualClock& clock() { return *clock_; }
    void runFor(double seconds) { queue_->runFor(seconds); }
    void runUntilIdle() { queue_->runUntilIdle(); }
    // Runs the queue and the shared worker pool in turn until neither has work left; false when the
    // queue never runs dry.
    bool runUntilDry();

private:
    std::shared_ptr<dispatch::VirtualClock> clock_;
    std::shared_ptr<dispatch::MainQueue> queue_;
    std::shared_ptr<dispatch::MainQueue> previous_;
};

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with none, unsets) an environment variable for one test.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, std::optional<std::string> value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void apply(const std::optional<std::string>& value);
    std::string name_;
    std::optional<std::string> previous_;
};

// The resources folder laid out by the build (tests get it through WP_RESOURCES_DIR).
std::filesystem::path resourcesDirectory();

// Files this process holds open that no longer have a name.
int openUnnamedFiles();

// A whole file's bytes; none when it cannot be read.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);
// Writes `bytes` as the whole file; its modification time is `secondsAgo` in the past.
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    int secondsAgo = 0);

// Writes an executable shell script (its text after "#!/bin/sh") that stands in for a desktop helper.
void writeScript(const std::filesystem::path& path, const std::string& body);

// Runs `write` in a child process that a file-size limit of `bytes` kills (SIGXFSZ) once a write goes
// past it, as a kill -9 would in the middle of a save. Returns the child's pid, or -1 when it ended
// any other way.
int runKilledWhileWriting(const std::function<void()>& write, std::size_t bytes);

} // namespace testsupport
