/*
 * Seeds the sample wallpapers once per data folder. It first checks the marker, and stops with 0
 * if the marker is already there. Otherwise it renders every JPEG, writes each one to the file
 * store, and builds one publicly readable object per picture that points at its file by name. It
 * then hands all of the objects to the store together with the marker.
 */
#include "tools/dev-backend/SampleDataSeeder.h"

#include "tools/sample-wallpapers/SampleWallpaperSet.h"

namespace devbackend {

foundation::Result<int> SampleDataSeeder::seed(ObjectStore& store, const FileStore& files)
{
    using Outcome = foundation::Result<int>;
    auto seeded = store.hasMarker(marker);
    if (!seeded) {
        return Outcome::failure(seeded.error().message);
    }
    // When the marker is set, nothing is rendered or written.
    if (*seeded) {
        return 0;
    }
    // Files first: an interruption before the objects exist leaves only files, which the next seed
    // writes again with the same bytes.
    auto jpegs = samplewallpapers::SampleWallpaperSet::renderAll();
    if (!jpegs) {
        return Outcome::failure(jpegs.error().message);
    }
    const auto& entries = samplewallpapers::SampleWallpaperSet::entries();
    std::vector<NewObject> objects;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // (*jpegs)[i] is taken as the picture for entries[i], so renderAll must return its images
        // in the same order as entries().
        if (auto written = files.write(entry.fileName, (*jpegs)[i]); !written) {
            return Outcome::failure(written.error().message);
        }
        NewObject object;
        object.fields = {{"image", {{"type", "file"}, {"name", entry.fileName}}},
                         {"order", entry.order},
                         {"isAd", entry.isAd}};
        if (entry.isAd) {
            object.fields["adLink"] = entry.adLink;
        }
        // The "*" entry grants read access to everyone, which is what makes these objects visible
        // to public queries.
        object.acl = {{"*", {{"read", true}}}};
        objects.push_back(std::move(object));
    }
    auto created = store.createOnce(marker, className, objects);
    if (!created) {
        return Outcome::failure(created.error().message);
    }
    // When createOnce reports false, nothing was created under the marker, so the count is 0
    // rather than the number of objects built.
    return *created ? static_cast<int>(objects.size()) : 0;
}

} // namespace devbackend
