#pragma once

#include <string>
#include <sys/types.h>

namespace e2e {

// An X server of the test's own (Xvfb, 1280 x 1024, no window manager) on a display number it picks
// itself, so tests in parallel never share one. It stops when the object goes.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N" once the server accepts clients; empty when it could not start (see error()).
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace e2e
