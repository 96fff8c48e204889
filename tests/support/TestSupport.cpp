/*
 * Provides process-level helpers for tests: a main queue on a virtual clock, a temporary folder,
 * environment overrides, a child process killed mid-write, and file helpers. The helper classes
 * keep what they replace or create when constructed and put it back or remove it in their
 * destructors, so they belong in scopes that end with the test.
 */
#include "tests/support/TestSupport.h"

#include "platform/dispatch/WorkerPool.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

VirtualMainQueue::VirtualMainQueue()
    : clock_(std::make_shared<dispatch::VirtualClock>()),
      queue_(std::make_shared<dispatch::MainQueue>(clock_))
{
    // The queue that was current before is kept so the destructor can reinstall it.
    previous_ = dispatch::MainQueue::setCurrent(queue_);
}

VirtualMainQueue::~VirtualMainQueue()
{
    dispatch::MainQueue::setCurrent(previous_);
}

bool VirtualMainQueue::runUntilDry()
{
    // Each round runs the queue, then waits for the shared pool, since worker jobs can post back
    // to the main queue; the work counts as dry only when nothing is pending after the pool is
    // idle. The rounds are capped at 1000.
    for (int round = 0; round < 1000; ++round) {
        runUntilIdle();
        dispatch::WorkerPool::shared().waitUntilIdle();
        if (queue_->pendingCount() == 0) {
            return true;
        }
    }
    return false;
}

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "wp-test-XXXXXX").string();
    // `mkdtemp` replaces the XXXXXX in the string in place, so the path is read back from
    // `pattern`.
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

EnvironmentOverride::EnvironmentOverride(std::string name, std::optional<std::string> value)
    : name_(std::move(name))
{
    // A variable that was unset stays `nullopt`, so the destructor unsets it again rather than
    // setting it empty.
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    apply(value);
}

EnvironmentOverride::~EnvironmentOverride()
{
    apply(previous_);
}

void EnvironmentOverride::apply(const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::filesystem::path resourcesDirectory()
{
    const char* dir = std::getenv("WP_RESOURCES_DIR");
    // An empty value is treated as unset.
    if (!dir || !*dir) {
        throw std::runtime_error("WP_RESOURCES_DIR is not set; run the tests through ctest");
    }
    return dir;
}

int runKilledWhileWriting(const std::function<void()>& write, std::size_t bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The default action for SIGXFSZ makes crossing the limit kill the child, rather than have
        // the write fail and return.
        std::signal(SIGXFSZ, SIG_DFL);
        // The soft and hard limits are both `bytes`, so the child cannot raise its limit.
        rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write();
        ::_exit(0);
    }
    int status = 0;
    // Returns -1 if the fork or the wait fails, if the child exited normally, or if it was killed
    // by a different signal.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) ||
        WTERMSIG(status) != SIGXFSZ) {
        return -1;
    }
    return child;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, int secondsAgo)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // The check comes after `close`, so a failure while flushing is reported too.
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(secondsAgo));
}

void writeScript(const std::filesystem::path& path, const std::string& body)
{
    const std::string text = "#!/bin/sh\n" + body + "\n";
    writeFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Sets the mode to 0755: full rights for the owner, read and execute for group and others.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
}

int openUnnamedFiles()
{
    int count = 0;
    // On Linux, the link of each open descriptor names its target, and a target that was unlinked
    // is shown with " (deleted)" at the end.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // Entries whose link cannot be read are not counted.
        count += !error && target.ends_with(" (deleted)");
    }
    return count;
}

} // namespace testsupport
