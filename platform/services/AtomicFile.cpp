/*
 * Saves bytes as a new file under the first free name in a folder, without replacing an existing
 * file. createUnique checks the name stem, makes the folder, and writes and flushes a hidden
 * temporary there. It then tries stem, stem-2, stem-3 and upwards, giving the temporary each name
 * by hard link, or by a no-replace rename where the filesystem refuses links, until one is free.
 * TemporaryFile's destructor closes and deletes what remains of the temporary on every way out,
 * and the folder is flushed once a name is taken.
 */
#include "platform/services/AtomicFile.h"

#include "platform/foundation/File.h"
#include "platform/foundation/PartialFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace {

using foundation::Error;

constexpr int maxNameAttempts = 10000;

Error fileError(const std::string& what, const std::filesystem::path& path, int error)
{
    // Carries the errno text in the message and keeps its number in the error.
    return Error{"cannot " + what + " " + path.string() + ": " + std::strerror(error), error};
}

// Cleans up on scope exit: closes an open descriptor and unlinks the temporary path unless keep is
// set.
struct TemporaryFile {
    std::filesystem::path path;
    int fd = -1;
    bool keep = false;

    ~TemporaryFile()
    {
        if (fd >= 0) {
            ::close(fd);
        }
        if (!keep && !path.empty()) {
            ::unlink(path.c_str());
        }
    }
};

foundation::Status ensureFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return Error{"cannot create folder " + folder.string() + ": " + error.message(), error.value()};
    }
    // Rejects a path that exists but is not a folder, reporting ENOTDIR.
    if (!std::filesystem::is_directory(folder, error)) {
        return Error{"not a folder: " + folder.string(), ENOTDIR};
    }
    return foundation::succeeded();
}

// Creates the hidden temporary beside the target and writes, flushes and closes it.
foundation::Status writeTemporary(TemporaryFile& temp, const std::filesystem::path& folder,
                                  std::string_view bytes)
{
    std::string pattern = foundation::PartialFile::pattern(folder, "new");
    // mkostemp fills in the pattern's template characters in place, so pattern holds the created
    // path afterwards; O_CLOEXEC keeps the descriptor out of child processes.
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0) {
        return fileError("create a file in", folder, errno);
    }
    temp.path = pattern;
    // Saved images and mail are the user's documents: readable by them like any file they make.
    ::fchmod(temp.fd, foundation::File::documentMode());
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may store fewer bytes than asked, so the loop resumes after the bytes written and
    // retries when a signal interrupts it.
    while (left > 0) {
        const ssize_t written = ::write(temp.fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError("write", temp.path, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Flushes the contents to disk before the file gets any final name.
    if (::fsync(temp.fd) != 0) {
        return fileError("flush", temp.path, errno);
    }
    const int fd = temp.fd;
    // Cleared before close, so the destructor never closes this descriptor a second time, even
    // when close fails.
    temp.fd = -1;
    if (::close(fd) != 0) {
        return fileError("close", temp.path, errno);
    }
    return foundation::succeeded();
}

void syncFolder(const std::filesystem::path& folder)
{
    // Flushing the folder records the new name entry; failures are ignored because the file itself
    // is already complete.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the temporary the name `target` unless that name exists. Returns 0 or an errno value.
int linkWithoutReplacing(const std::filesystem::path& temp, const std::filesystem::path& target,
                         bool& renamed)
{
    // link fails with EEXIST when the target exists, so an existing file is never overwritten.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        return 0;
    }
    const int linkError = errno;
    // Only errors meaning the filesystem cannot hard-link fall back to rename; EEXIST and every
    // other error go straight back.
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP && linkError != EMLINK) {
        return linkError;
    }
    // RENAME_NOREPLACE also reports EEXIST instead of replacing, so the caller's retry on EEXIST
    // works the same either way.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        renamed = true;
        return 0;
    }
    return errno;
}

} // namespace

foundation::Result<std::filesystem::path> AtomicFile::createUnique(const std::filesystem::path& folder,
                                                                   std::string_view stem,
                                                                   std::string_view extension,
                                                                   std::string_view bytes)
{
    // Rejects an empty stem, a slash that would leave the folder, and a leading dot, which would
    // make a hidden file.
    if (stem.empty() || stem.find('/') != std::string_view::npos || stem.front() == '.') {
        return Error{"AtomicFile: unusable file name '" + std::string(stem) + "'"};
    }
    if (auto made = ensureFolder(folder); !made) {
        return made.error();
    }
    TemporaryFile temp;
    if (auto written = writeTemporary(temp, folder, bytes); !written) {
        return written.error();
    }
    const std::string suffix = extension.empty() ? std::string() : "." + std::string(extension);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const std::string name =
            std::string(stem) + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + suffix;
        const auto target = folder / name;
        bool renamed = false;
        const int error = linkWithoutReplacing(temp.path, target, renamed);
        if (error == EEXIST) {
            continue;
        }
        if (error != 0) {
            return fileError("name a file", target, error);
        }
        // After a link the temporary name is a second link to the same data, and the destructor
        // unlinks it; after a rename that name is already gone, so keep skips the unlink.
        temp.keep = renamed;
        syncFolder(folder);
        return target;
    }
    // Every name was taken; the destructor deletes the temporary.
    return Error{"no free file name for " + std::string(stem) + suffix + " in " + folder.string(), EEXIST};
}

} // namespace services
