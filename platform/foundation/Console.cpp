/*
 * Prints lines to standard output or, while a Capture exists, appends them to the most recent one
 * instead. Captures form a stack through previous_, and one mutex guards both the active pointer
 * and every capture's lines.
 */
#include "platform/foundation/Console.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace foundation {

namespace {

std::mutex consoleMutex;
Console::Capture* activeCapture = nullptr;

} // namespace

void Console::print(std::string_view line)
{
    std::lock_guard lock(consoleMutex);
    if (activeCapture) {
        activeCapture->lines_.emplace_back(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushing after each line keeps the output in order when stdout is a pipe or file.
    std::fflush(stdout);
}

Console::Capture::Capture()
{
    std::lock_guard lock(consoleMutex);
    previous_ = activeCapture;
    activeCapture = this;
}

Console::Capture::~Capture()
{
    std::lock_guard lock(consoleMutex);
    // Restores the capture that was active when this one was made, so it receives lines again.
    activeCapture = previous_;
}

std::vector<std::string> Console::Capture::lines() const
{
    std::lock_guard lock(consoleMutex);
    return lines_;
}

bool Console::Capture::contains(std::string_view line) const
{
    std::lock_guard lock(consoleMutex);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void Console::Capture::clear()
{
    std::lock_guard lock(consoleMutex);
    lines_.clear();
}

} // namespace foundation
