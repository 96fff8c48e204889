/*
 * Provides the shared parts of the photo album: listing a folder's image files newest first, the
 * process-wide album, and the free save function that forwards to it. current makes a
 * FolderPhotoAlbum lazily, and setCurrent swaps it; both hold the same mutex.
 */
#include "platform/services/PhotoAlbum.h"

#include "platform/services/FolderPhotoAlbum.h"
#include "platform/services/ServiceFolders.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace services {

namespace {

std::mutex currentMutex;
std::shared_ptr<PhotoAlbum> currentAlbum;

bool isImageName(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    // Dot-named files, such as writes in progress, are skipped.
    if (name.empty() || name.front() == '.') {
        return false;
    }
    std::string extension = path.extension().string();
    // Lower-casing lets "Photo.JPG" match ".jpg".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".webp";
}

} // namespace

std::vector<std::filesystem::path> PhotoAlbum::imageFiles() const
{
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type modified;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // Errors end the listing instead of throwing: a missing folder yields nothing, and an error
    // partway keeps the entries already gathered.
    for (std::filesystem::directory_iterator it(folder(), error), end; !error && it != end;
         it.increment(error)) {
        // Each entry gets its own error code, so one unreadable entry is skipped without ending
        // the loop.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || !isImageName(it->path())) {
            continue;
        }
        const auto modified = it->last_write_time(entryError);
        if (!entryError) {
            entries.push_back(Entry{it->path(), modified});
        }
    }
    // Newest first; names break ties so that the order is stable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Equal times sort by file name, descending: "b.png" comes before "a.png".
        return a.modified != b.modified ? a.modified > b.modified : a.path.filename() > b.path.filename();
    });
    std::vector<std::filesystem::path> files;
    files.reserve(entries.size());
    for (auto& entry : entries) {
        files.push_back(std::move(entry.path));
    }
    return files;
}

std::shared_ptr<PhotoAlbum> PhotoAlbum::current()
{
    std::lock_guard lock(currentMutex);
    if (!currentAlbum) {
        // Made under the lock, so concurrent first callers get the same album.
        currentAlbum = std::make_shared<FolderPhotoAlbum>(ServiceFolders::photos());
    }
    return currentAlbum;
}

std::shared_ptr<PhotoAlbum> PhotoAlbum::setCurrent(std::shared_ptr<PhotoAlbum> album)
{
    std::lock_guard lock(currentMutex);
    auto previous = std::move(currentAlbum);
    currentAlbum = std::move(album);
    return previous;
}

void writeImageToSavedPhotosAlbum(graphics::ImagePtr image, PhotoAlbum::Completion completion)
{
    // The album is looked up at call time, so an album installed with setCurrent receives later
    // writes.
    PhotoAlbum::current()->writeImage(std::move(image), std::move(completion));
}

} // namespace services
