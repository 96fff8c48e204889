/*
 * Keeps bytes in a temporary file that has no name. create opens a nameless file in the temporary
 * folder (O_TMPFILE, or else a named file unlinked at once), writes every byte with pwrite and
 * wraps the descriptor. The object owns that descriptor: it closes it when destroyed or
 * move-assigned over, and a moved-from object holds -1. read uses pread at explicit offsets and
 * never moves a shared file position, so concurrent reads do not disturb one another.
 */
#include "platform/foundation/UnnamedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace foundation {

namespace {

std::string systemError(int error)
{
    return std::system_category().message(error);
}

// Where the file system has no O_TMPFILE, a named file unlinked at once does the same.
Result<int> openWithoutName(const std::filesystem::path& folder)
{
    // With O_TMPFILE the path names the folder the file lives in, not the file itself.
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        return descriptor;
    }
    std::string pattern = (folder / "unnamed-XXXXXX").string();
    // mkostemp fills in the XXXXXX in place, which is why the buffer must be writable.
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0) {
        return Error{"cannot make a temporary file in " + folder.string() + ": " + systemError(errno)};
    }
    ::unlink(pattern.c_str());
    return named;
}

} // namespace

Result<UnnamedFile> UnnamedFile::create(std::span<const std::uint8_t> bytes)
{
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return Error{"no temporary folder to keep " + std::to_string(bytes.size()) +
                     " bytes in (TMPDIR or /tmp): " + error.message()};
    }
    auto descriptor = openWithoutName(folder);
    if (!descriptor) {
        return descriptor.error();
    }
    // The object exists before the writes, so any failed return below closes the descriptor
    // through its destructor.
    UnnamedFile file(*descriptor, bytes.size());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::pwrite(file.descriptor_, bytes.data() + written, bytes.size() - written,
                                       static_cast<off_t>(written));
        // A write cut short by a signal is simply retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes would loop forever, so it is reported as ENOSPC.
        if (count <= 0) {
            return Error{"cannot write " + std::to_string(bytes.size()) + " bytes to a temporary file in " +
                         folder.string() + ": " + systemError(count < 0 ? errno : ENOSPC)};
        }
        written += static_cast<std::size_t>(count);
    }
    return file;
}

// The source is left with -1, so its destructor closes nothing.
UnnamedFile::UnnamedFile(UnnamedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0))
{
}

UnnamedFile& UnnamedFile::operator=(UnnamedFile&& other) noexcept
{
    // The self-move guard keeps the descriptor from being closed and then kept.
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

UnnamedFile::~UnnamedFile()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

Result<std::vector<std::uint8_t>> UnnamedFile::read() const
{
    // size_ is the byte count create wrote; the buffer is sized for all of it up front.
    std::vector<std::uint8_t> bytes(size_);
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t count =
            ::pread(descriptor_, bytes.data() + done, size_ - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A zero read means the file is shorter than size_; the message says how far it got.
        if (count <= 0) {
            return Error{"cannot read back a temporary file of " + std::to_string(size_) + " bytes: " +
                         (count < 0 ? systemError(errno) : "it ends after " + std::to_string(done))};
        }
        done += static_cast<std::size_t>(count);
    }
    return bytes;
}

} // namespace foundation
