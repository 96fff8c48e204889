/*
 * Locates the development backend binary, runs it as a child process and learns its base URL from
 * what it prints. start forks and execs the binary with port 0 and the test credentials. It sends
 * the child's stdout through a pipe and its stderr to server.log in the data directory, then reads
 * the pipe until a URL ending in /1/ appears or two minutes pass. stop signals the child and polls
 * for its exit. The destructor kills and reaps a child that is still running; pid_ becomes -1 once
 * reaped, so neither acts twice.
 */
#include "tests/platform/backend/DevBackendProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace backend::testing {

std::optional<std::filesystem::path> DevBackendProcess::binary()
{
    // A non-empty WP_DEV_BACKEND is returned as given, without checking that it exists or is
    // executable; an empty value falls through to the build-tree lookup.
    if (const char* given = std::getenv("WP_DEV_BACKEND"); given && *given) {
        return std::filesystem::path(given);
    }
    std::error_code error;
    // /proc/self/exe names the running test binary on Linux; without it there is no place to
    // search from.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    // build/<folder>/tests/tests_backend beside build/<folder>/tools/dev-backend/dev-backend
    auto candidate = self.parent_path().parent_path() / "tools" / "dev-backend" / "dev-backend";
    // A file that exists but is not executable by this process counts as not built.
    if (std::filesystem::exists(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
    }
    return std::nullopt;
}

std::unique_ptr<DevBackendProcess> DevBackendProcess::start(const std::filesystem::path& dataDirectory,
                                                            bool seed)
{
    auto program = binary();
    if (!program) {
        return nullptr;
    }
    int out[2];
    // O_CLOEXEC keeps these ends from passing through exec; dup2 onto stdout in the child makes a
    // copy without that flag, so the backend can still write to it.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Port 0 lets the backend choose a free port, which is why its URL has to be read from its
    // output.
    std::vector<std::string> arguments{
        program->string(), "--port",       "0",      "--data", dataDirectory.string(), "--app-id",
        applicationId,     "--client-key", clientKey};
    if (seed) {
        arguments.push_back("--seed");
    }
    std::string log = (dataDirectory / "server.log").string();
    pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // If the log cannot be opened, the inherited stderr stays in place.
        int errFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errFd >= 0) {
            ::dup2(errFd, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed just above, a read of 0 means the child closed its output
    // or ended, and the loop reports that instead of waiting out the deadline.
    std::unique_ptr<DevBackendProcess> process(new DevBackendProcess());
    process->pid_ = pid;

    // Seeding draws the sample images first, so allow it a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string printed;
    static const std::regex urlPattern(R"((https?://[^\s]+/1/))");
    std::smatch match;
    // Output is accumulated and searched whole, so a URL split across two reads is still found.
    while (!std::regex_search(printed, match, urlPattern)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        // A timeout, a poll error or a passed deadline all throw; the child is then killed by the
        // destructor of process as the exception unwinds.
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            ::close(out[0]);
            throw std::runtime_error("dev-backend printed no URL in time; see " + log);
        }
        char buffer[512];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            ::close(out[0]);
            throw std::runtime_error("dev-backend ended before printing its URL: " + printed + "; see " +
                                     log);
        }
        printed.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    process->baseURL_ = match[1];
    return process;
}

std::optional<int> DevBackendProcess::stop(int signal, std::chrono::milliseconds within)
{
    if (pid_ <= 0) {
        return std::nullopt;
    }
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + within;
    do {
        int status = 0;
        // WNOHANG polls every 10 ms; the loop runs once even when within is zero.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // The exit code as given, or 128 plus the signal number for a killed child: SIGTERM
            // (15) gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    // Still running, so pid_ is kept and the destructor will kill and reap it.
    return std::nullopt;
}

DevBackendProcess::~DevBackendProcess()
{
    // pid_ is -1 once stop has reaped the child.
    if (pid_ <= 0) {
        return;
    }
    // Its data lives in a temporary folder, so there is nothing to shut down gracefully.
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace backend::testing
