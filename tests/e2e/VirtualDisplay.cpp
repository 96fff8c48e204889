/*
 * Runs a private Xvfb server for as long as the object lives and reports the display it chose. The
 * constructor spawns Xvfb with -displayfd, handing it the write end of a pipe as descriptor 3. It
 * then reads the read end until Xvfb writes its display number followed by a newline. On success
 * name_ becomes ":" plus that number; on any failure error_ says why and name_ stays empty. The
 * destructor stops and reaps the child only when spawning succeeded.
 */
#include "tests/e2e/VirtualDisplay.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {

namespace {

// Xvfb writes its display number to this descriptor once it listens.
constexpr int displayDescriptor = 3;
constexpr int startSeconds = 20;

} // namespace

VirtualDisplay::VirtualDisplay()
{
    std::array<int, 2> pipe{};
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copy at descriptor 3 does not
    // inherit the flag, so only that copy survives the exec.
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], displayDescriptor);
    std::vector<std::string> args{"Xvfb",      "-displayfd", std::to_string(displayDescriptor),
                                  "-screen",   "0",          "1280x1024x24",
                                  "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(pipe[0]);
        error_ = std::string("cannot start Xvfb: ") + std::strerror(spawned);
        return;
    }
    std::string number;
    pollfd readable{pipe[0], POLLIN, 0};
    // The loop stops on a newline, a poll timeout or error, or a short read. For example, a write
    // of "99\n" gives ":99".
    while (number.find('\n') == std::string::npos && ::poll(&readable, 1, startSeconds * 1000) == 1) {
        char buffer[16];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not say its display number within " + std::to_string(startSeconds) + " s";
        return;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay()
{
    // pid_ is still -1 if the pipe or the spawn failed, but it is positive when only the display
    // number never arrived, so that server is also stopped.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace e2e
