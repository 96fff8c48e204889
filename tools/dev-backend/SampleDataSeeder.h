#pragma once

#include "platform/foundation/Result.h"
#include "tools/dev-backend/FileStore.h"
#include "tools/dev-backend/ObjectStore.h"

namespace devbackend {

// Loads the sample wallpapers into class "Data": draws their JPEG files into the file store, then
// creates one publicly readable object per picture. Runs once per data folder; later calls only
// report that it is done.
class SampleDataSeeder {
public:
    static constexpr const char* marker = "sample-wallpapers";
    static constexpr const char* className = "Data";

    // The number of objects created: 0 when the folder was seeded before.
    static foundation::Result<int> seed(ObjectStore& store, const FileStore& files);
};

} // namespace devbackend
