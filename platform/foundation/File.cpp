/*
 * Reads whole files and replaces files atomically on POSIX. read reports a folder, an open failure
 * or a stream error as a failed Result carrying an errno code. writeAtomically creates the folder,
 * writes into a mkstemp temporary beside the target, then syncs and closes it. It renames the
 * temporary over the target and syncs the folder; any failure after the temporary exists unlinks
 * it. Descriptor closes its fd on scope exit unless close() already ran.
 */
#include "platform/foundation/File.h"

#include "platform/foundation/PartialFile.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

std::string describe(std::string_view what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // close() reports late write errors (NFS, quotas), so the result counts.
    int close()
    {
        int result = ::close(fd_);
        // Set to -1 so the destructor does not close the same number again, whatever close
        // returned.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal interrupting write is retried. A short write just advances through the
            // remaining bytes.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

Result<std::string> File::read(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        // Checked first so that a folder yields an EISDIR failure with a clear message.
        return Result<std::string>::failure("cannot read " + path.string() + ": it is a folder", EISDIR);
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        int code = errno;
        return Result<std::string>::failure(describe("cannot open", path, code), code);
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) {
        return Result<std::string>::failure("cannot read " + path.string(), EIO);
    }
    return contents.str();
}

mode_t File::documentMode()
{
    // Reading the umask through umask() would change it for a moment under other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            try {
                // "Umask:\t0022" parses as octal 022, giving 0666 & ~022 = 0644.
                return 0666 & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
            } catch (const std::exception&) {
                break;
            }
        }
    }
    // 0644 when the Umask line is missing or cannot be parsed.
    return 0644;
}

Status File::writeAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError) {
        return Status::failure("cannot create folder " + folder.string() + ": " + folderError.message(),
                               folderError.value());
    }

    // The temporary sits in the target's folder so that the rename stays within one filesystem.
    std::string temporary = PartialFile::pattern(folder, path.filename().string());
    Descriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) {
        int code = errno;
        return Status::failure(describe("cannot create a temporary file for", path, code), code);
    }
    auto fail = [&](std::string_view what) {
        // errno is saved before unlink, which may overwrite it.
        int code = errno;
        ::unlink(temporary.c_str());
        return Status::failure(describe(what, path, code), code);
    };
    // mkstemp creates the file with mode 0600; user documents get the umask-derived mode instead.
    if (access == FileAccess::userDocument && ::fchmod(file.get(), documentMode()) != 0) {
        return fail("cannot set the mode of");
    }
    if (!writeAll(file.get(), bytes)) {
        return fail("cannot write");
    }
    // Syncing before the rename makes the bytes durable before the name points at them.
    if (::fsync(file.get()) != 0) {
        return fail("cannot flush");
    }
    if (file.close() != 0) {
        return fail("cannot close");
    }
    // rename replaces an existing target in one step, so readers see either the old content or the
    // new, never a partial file.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail("cannot replace");
    }

    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
        int code = errno;
        // The new content is in place; only its durability across a power cut is in doubt.
        return Status::failure(describe("cannot flush the folder of", path, code), code);
    }
    return succeeded();
}

} // namespace foundation
