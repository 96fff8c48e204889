/*
 * Runs a program as a child process with posix_spawnp, optionally feeding it input over a socket
 * pair and capturing its standard output and error through pipes. run creates the channels, maps
 * them onto the child's descriptors 0 to 2 with spawn file actions and closes the child's ends in
 * the parent. exchange then pumps input and output in one poll loop until the child's ends are all
 * closed, and only then does waitpid collect the exit status. Descriptor and SpawnActions release
 * what was created on every early return; isOnPath does its own PATH search.
 */
#include "platform/services/Subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace services {

namespace {

std::string describeArgv0(const std::vector<std::string>& argv)
{
    return argv.empty() ? std::string("(no program)") : "'" + argv.front() + "'";
}

// Owns a descriptor so that every early return closes what was opened.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Moving transfers ownership and leaves the source at -1, so the moved-from object's
    // destructor closes nothing.
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

foundation::Error systemError(const std::string& what, const std::vector<std::string>& argv, int error)
{
    return foundation::Error{what + " for " + describeArgv0(argv) + ": " + std::strerror(error), error};
}

bool executable(const std::filesystem::path& path)
{
    struct stat info {};
    // Counts only a regular file the caller may execute; a directory with the execute bit fails
    // S_ISREG.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Moves bytes between the parent and the child's pipes until the child has closed its ends.
void exchange(Descriptor& input, std::string_view pending, Descriptor& output, Descriptor& errors,
              Subprocess::Outcome& outcome, std::size_t limit)
{
    char buffer[4096];
    // Input and output share one loop so a child that writes a lot before reading all its input
    // cannot stall both sides.
    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        int inputSlot = -1, outputSlot = -1, errorSlot = -1;
        if (input.get() >= 0) {
            inputSlot = static_cast<int>(count);
            fds[count++] = pollfd{input.get(), POLLOUT, 0};
        }
        if (output.get() >= 0) {
            outputSlot = static_cast<int>(count);
            fds[count++] = pollfd{output.get(), POLLIN, 0};
        }
        if (errors.get() >= 0) {
            errorSlot = static_cast<int>(count);
            fds[count++] = pollfd{errors.get(), POLLIN, 0};
        }
        // Each end drops out of the poll set once closed; with none left the exchange is over.
        if (count == 0) {
            return;
        }
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (inputSlot >= 0 && fds[inputSlot].revents != 0) {
            // A child that stops reading must not kill us with SIGPIPE: the input end is a socket.
            const ssize_t sent = ::send(input.get(), pending.data(), pending.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                pending.remove_prefix(static_cast<std::size_t>(sent));
            }
            // Once everything is sent the input end is closed so the child sees end of file; a
            // hang-up or error also shows in revents and closes it when send fails.
            if ((sent < 0 && errno != EINTR && errno != EAGAIN) || pending.empty()) {
                input.reset();
            }
        }
        const auto drain = [&](int slot, Descriptor& fd, std::string& into) {
            if (slot < 0 || fds[slot].revents == 0) {
                return;
            }
            const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got > 0) {
                // Past the limit reading goes on but bytes are dropped, so the child is not
                // blocked on a full pipe; e.g. limit 10 with 6 kept and 4096 read keeps 4 more.
                const std::size_t room = limit > into.size() ? limit - into.size() : 0;
                into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                fd.reset();
            }
        };
        drain(outputSlot, output, outcome.output);
        drain(errorSlot, errors, outcome.errorOutput);
    }
}

} // namespace

bool Subprocess::isOnPath(std::string_view program)
{
    if (program.empty()) {
        return false;
    }
    if (program.find('/') != std::string_view::npos) {
        return executable(std::filesystem::path(program));
    }
    const char* path = std::getenv("PATH");
    // An unset PATH uses this default; empty entries are skipped rather than meaning the current
    // folder.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && executable(std::filesystem::path(dir) / program)) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        dirs.remove_prefix(colon + 1);
    }
}

foundation::Result<Subprocess::Outcome> Subprocess::run(const std::vector<std::string>& argv,
                                                        const Options& options)
{
    if (argv.empty() || argv.front().empty()) {
        return foundation::Result<Outcome>::failure("Subprocess: no program to run");
    }

    Descriptor parentInput, childInput;
    if (options.input) {
        int pair[2];
        // A socket rather than a pipe so send can use MSG_NOSIGNAL; the parent's end is then shut
        // for reading since it only writes.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            return systemError("cannot create the input channel", argv, errno);
        }
        parentInput = Descriptor(pair[0]);
        childInput = Descriptor(pair[1]);
        ::shutdown(parentInput.get(), SHUT_RD);
    }
    Descriptor parentOutput, childOutput, parentErrors, childErrors;
    if (options.captureOutput) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return systemError("cannot create the output pipe", argv, errno);
        }
        parentOutput = Descriptor(out[0]);
        childOutput = Descriptor(out[1]);
        // If this fails, the output pipe already opened is closed by its Descriptors on return.
        if (::pipe2(err, O_CLOEXEC) != 0) {
            return systemError("cannot create the error pipe", argv, errno);
        }
        parentErrors = Descriptor(err[0]);
        childErrors = Descriptor(err[1]);
    }

    SpawnActions spawn;
    auto* actions = &spawn.actions;
    // The channels were made close-on-exec; duplicating onto 0, 1 and 2 gives the child copies
    // without that flag, and anything not supplied or captured goes to /dev/null.
    if (childInput.get() >= 0) {
        posix_spawn_file_actions_adddup2(actions, childInput.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (childOutput.get() >= 0) {
        posix_spawn_file_actions_adddup2(actions, childOutput.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(actions, childErrors.get(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Closes every other descriptor from 3 up in the child so inherited ones do not leak into it.
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    pid_t child = -1;
    // posix_spawnp searches PATH for argv[0]; its error is returned directly, not left in errno.
    const int spawnError = ::posix_spawnp(&child, args[0], actions, nullptr, args.data(), environ);
    if (spawnError != 0) {
        return systemError("cannot start the program", argv, spawnError);
    }
    // The parent must drop its copies of the child's ends, or the pipes would never report end of
    // file and exchange would not return.
    childInput.reset();
    childOutput.reset();
    childErrors.reset();

    Outcome outcome;
    exchange(parentInput, options.input ? std::string_view(*options.input) : std::string_view(), parentOutput,
             parentErrors, outcome, options.maxOutputBytes);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return systemError("cannot wait for the program", argv, errno);
        }
    }
    // A death by signal is reported shell-style: signal 9 gives 128 + 9 = 137.
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.exitStatus = 128 + WTERMSIG(status);
    }
    return outcome;
}

} // namespace services
