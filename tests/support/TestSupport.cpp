#include "tests/support/TestSupport.h"

#include "platform/dispatch/WorkerPool.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {

VirtualMainQueue::VirtualMainQueue()
    : clock_(std::make_shared<dispatch::VirtualClock>()),
      queue_(std::make_shared<dispatch::MainQueue>(clock_))
{
    previous_ = dispatch::MainQueue::setCurrent(queue_);
}

VirtualMainQueue::~VirtualMainQueue()
{
    dispatch::MainQueue::setCurrent(previous_);
}

bool VirtualMainQueue::runUntilDry()
{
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
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

EnvironmentOverride::EnvironmentOverride(std::string name, std::optional<std::string> value)
    : name_(std::move(name))
{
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
    if (!dir || !*dir) {
        throw std::runtime_error("WP_RESOURCES_DIR is not set; run the tests through ctest");
    }
    return dir;
}

} // namespace testsupport
