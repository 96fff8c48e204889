/*
 * Keeps uploaded files as plain files in one folder. open creates the folder, and every name
 * passes isValidName before a path is built from it. write goes through a hidden temporary file
 * that is renamed over the target. read loads a whole file into memory, but only after contains
 * finds a regular file there.
 */
#include "tools/dev-backend/FileStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace devbackend {

namespace {

// Reads errno, so it has to be called before anything else that may change errno; that is why the
// write paths build their message before close and unlink.
std::string systemError()
{
    return std::strerror(errno);
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

foundation::Result<FileStore> FileStore::open(const std::filesystem::path& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) {
        return foundation::Result<FileStore>::failure("cannot create the files folder " + directory.string() +
                                                      ": " + (error ? error.message() : "not a folder"));
    }
    return FileStore(directory);
}

bool FileStore::isValidName(std::string_view name)
{
    // Without '/' no name can leave the folder, and a leading '.' rules out ".", ".." and the
    // hidden ".NAME.partial" temporaries.
    if (name.empty() || name.size() > 128 || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::string FileStore::contentType(std::string_view name)
{
    // The match is case-sensitive, so "photo.JPG" is served as application/octet-stream.
    if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) {
        return "image/jpeg";
    }
    if (endsWith(name, ".png")) {
        return "image/png";
    }
    return "application/octet-stream";
}

foundation::Status FileStore::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    if (!isValidName(name)) {
        return foundation::Status::failure("cannot store a file named \"" + name +
                                           "\": not a valid file name");
    }
    auto target = directory_ / name;
    // The leading '.' gives a name that isValidName refuses, so read and contains never reach the
    // temporary; two writes to the same name truncate the same temporary.
    auto temporary = directory_ / ("." + name + ".partial");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return foundation::Status::failure("cannot write " + temporary.string() + ": " + systemError());
    }
    std::size_t written = 0;
    // A write may store fewer bytes than asked, so the loop goes on from where it stopped; EINTR
    // retries, and 0 or any other error fails.
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            auto message = "cannot write " + temporary.string() + ": " + systemError();
            ::close(fd);
            ::unlink(temporary.c_str());
            return foundation::Status::failure(message);
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync before rename puts the new bytes on disk before the name points at them.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto message = "cannot write " + temporary.string() + ": " + systemError();
        ::unlink(temporary.c_str());
        return foundation::Status::failure(message);
    }
    // rename swaps the target in one step, and that is what lets a reader see only the old bytes
    // or the new ones.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        auto message = "cannot replace " + target.string() + ": " + systemError();
        ::unlink(temporary.c_str());
        return foundation::Status::failure(message);
    }
    return foundation::succeeded();
}

foundation::Result<std::optional<std::string>> FileStore::read(const std::string& name) const
{
    using Outcome = foundation::Result<std::optional<std::string>>;
    if (!contains(name)) {
        return Outcome(std::optional<std::string>());
    }
    auto path = directory_ / name;
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        return Outcome::failure("cannot read " + path.string() + (error ? ": " + error.message() : ""));
    }
    // The size is taken before the read: a file that shrank in between reads short and fails,
    // while one that grew is cut at the old size.
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        return Outcome::failure("cannot read " + path.string() + ": the file changed while it was read");
    }
    return Outcome(std::optional<std::string>(std::move(bytes)));
}

bool FileStore::contains(const std::string& name) const
{
    std::error_code error;
    return isValidName(name) && std::filesystem::is_regular_file(directory_ / name, error);
}

} // namespace devbackend
