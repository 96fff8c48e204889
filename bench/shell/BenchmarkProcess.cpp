/*
 * Process makes a scratch folder, points the environment variables at it and starts a console
 * capture in its constructor. Its destructor ends the capture and removes the folder.
 * prepareProcess keeps one in a function-local static, so setup runs on the first call only and
 * teardown runs at program exit.
 */
#include "bench/shell/BenchmarkProcess.h"

#include "bench/support/VirtualTimeSandbox.h"
#include "platform/foundation/Console.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace shellbench {

namespace {

class Process {
public:
    Process()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/wallpapers-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            throw std::runtime_error("cannot make a scratch folder from " + std::string(pattern));
        }
        folder_ = made;
        setenv("WALLPAPERS_CONFIG_DIR", (folder_ / "config").c_str(), 1);
        setenv("WALLPAPERS_DATA_DIR", (folder_ / "data").c_str(), 1);
        setenv("WALLPAPERS_PHOTO_DIR", (folder_ / "photos").c_str(), 1);
        // Nothing listens there: what a benchmark shows never waits for a real backend.
        setenv("WALLPAPERS_BACKEND_URL", "http://127.0.0.1:9/1/", 1);
        // The main bundle reads Info.json from there too.
        setenv("WP_RESOURCES_DIR", benchsupport::resourcesDirectory().c_str(), 1);
        console_ = std::make_unique<foundation::Console::Capture>();
    }
    ~Process()
    {
        console_.reset();
        std::error_code ignored;
        // Removal errors go into ignored instead of throwing out of a destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

private:
    std::filesystem::path folder_;
    std::unique_ptr<foundation::Console::Capture> console_;
};

} // namespace

void prepareProcess()
{
    static Process process;
}

} // namespace shellbench
