/*
 * Tests the sample-data seeder against one backend that the suite builds once: the seeder fills
 * its store and files, and the tests read them back over HTTP. One test checks the twelve Data
 * objects: descending order values with exactly one pair sharing a value, one ad with an https
 * link, public-read ACLs, and image URLs under the server's files path. It also checks that a
 * second seed adds nothing. The other test fetches every image, checks each is a 1170×2532 JPEG
 * and that all twelve differ, and checks that rendering the first wallpaper again gives exactly
 * the bytes served.
 */
#include "tests/support/TestSupport.h"
#include "tests/tools/RunningBackend.h"
#include "tools/dev-backend/SampleDataSeeder.h"
#include "tools/sample-wallpapers/SampleWallpaperSet.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <turbojpeg.h>

namespace {

using nlohmann::json;
using samplewallpapers::SampleWallpaperSet;

// Seeding draws a dozen large pictures, so the suite seeds one folder once and shares it.
class SampleDataSeederTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TemporaryDirectory();
        backend_ = new testsupport::RunningBackend(folder_->path());
        auto seeded = devbackend::SampleDataSeeder::seed(backend_->store(), backend_->files());
        ASSERT_TRUE(seeded) << seeded.error().message;
        // 12 is the count the seeder reports as newly added; the same call on an already seeded
        // folder is expected to report 0.
        ASSERT_EQ(*seeded, 12);
    }
    static void TearDownTestSuite()
    {
        // The backend is deleted first, so its destructor stops the server while the data folder
        // still exists.
        delete backend_;
        delete folder_;
    }

    static json query(const std::string& pathAndQuery)
    {
        auto response = backend_->client().Get(pathAndQuery);
        EXPECT_TRUE(response);
        if (!response) {
            // On a failed request an empty array is returned, so the caller's size check fails
            // instead of reading a null response.
            return json::array();
        }
        EXPECT_EQ(response->status, 200) << response->body;
        // Only the "results" member of the body is returned.
        return json::parse(response->body)["results"];
    }

    static testsupport::TemporaryDirectory* folder_;
    static testsupport::RunningBackend* backend_;
};

testsupport::TemporaryDirectory* SampleDataSeederTest::folder_ = nullptr;
testsupport::RunningBackend* SampleDataSeederTest::backend_ = nullptr;

TEST_F(SampleDataSeederTest, SeedsADozenEntriesWithOneSharedOrderAndOneAd)
{
    auto results = query("/1/classes/Data?order=-order&limit=2000");
    ASSERT_EQ(results.size(), 12u);
    std::map<std::int64_t, int> orderCounts;
    int ads = 0;
    // Starts at the largest int64, so the first order always passes the descending check.
    std::int64_t previous = std::numeric_limits<std::int64_t>::max();
    for (const auto& object : results) {
        ASSERT_TRUE(object["order"].is_number_integer()) << object;
        auto order = object["order"].get<std::int64_t>();
        EXPECT_LE(order, previous) << "not in descending order";
        previous = order;
        ++orderCounts[order];
        ASSERT_TRUE(object["isAd"].is_boolean()) << object;
        if (object["isAd"].get<bool>()) {
            ++ads;
            ASSERT_TRUE(object["adLink"].is_string());
            EXPECT_EQ(object["adLink"].get<std::string>().rfind("https://", 0), 0u) << object["adLink"];
        } else {
            EXPECT_FALSE(object.contains("adLink"));
        }
        EXPECT_EQ(object["image"]["type"], "file");
        EXPECT_EQ(object["image"]["url"],
                  backend_->baseURL() + "files/" + object["image"]["name"].get<std::string>());
        EXPECT_EQ(object["ACL"], json({{"*", {{"read", true}}}}));
    }
    // 12 objects over 11 distinct orders, together with exactly one order counted twice, means one
    // pair shares an order and every other order is unique.
    EXPECT_EQ(orderCounts.size(), 11u);
    EXPECT_EQ(std::count_if(orderCounts.begin(), orderCounts.end(),
                            [](const auto& entry) { return entry.second == 2; }),
              1);
    EXPECT_EQ(ads, 1);

    auto topFive = query("/1/classes/Data?order=-order&limit=5");
    ASSERT_EQ(topFive.size(), 5u);
    for (std::size_t i = 0; i < topFive.size(); ++i) {
        // With one tied order, this also requires the server to break the tie the same way in the
        // limited query as in the full one.
        EXPECT_EQ(topFive[i]["objectId"], results[i]["objectId"]);
    }

    // A second seed of the same folder adds nothing.
    auto again = devbackend::SampleDataSeeder::seed(backend_->store(), backend_->files());
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, 0);
    // Reads the store directly rather than over HTTP, to confirm it still holds 12 objects.
    auto stored = backend_->store().all("Data");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 12u);
}

TEST_F(SampleDataSeederTest, ServesEachImageAsAPhoneSizeJpegDrawnTheSameEveryTime)
{
    // `tjDestroy` is the deleter, so the decompressor is freed on every exit, including a failed
    // ASSERT.
    std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    ASSERT_TRUE(decoder);
    std::set<std::string> distinctImages;
    auto results = query("/1/classes/Data?limit=2000");
    for (const auto& object : results) {
        auto url = object["image"]["url"].get<std::string>();
        SCOPED_TRACE(url);
        ASSERT_EQ(url.rfind(backend_->baseURL(), 0), 0u);
        // The part of the URL after `baseURL`, such as "files/<name>", is requested under "/1/",
        // the same form the last request below builds by hand.
        auto response = backend_->client().Get("/1/" + url.substr(backend_->baseURL().size()));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->get_header_value("Content-Type"), "image/jpeg");
        const auto& bytes = response->body;
        ASSERT_GT(bytes.size(), 2u);
        // 0xFF 0xD8 is the JPEG start-of-image marker.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colorspace = 0;
        // Only the header is decoded, which gives the dimensions without decompressing any pixels.
        ASSERT_EQ(tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), &width, &height, &subsampling, &colorspace),
                  0)
            << tjGetErrorStr2(decoder.get());
        EXPECT_EQ(width, 1170);
        EXPECT_EQ(height, 2532);
        // Whole bodies go into the set, so 12 entries means no two served images are
        // byte-identical.
        distinctImages.insert(bytes);
    }
    EXPECT_EQ(distinctImages.size(), 12u);

    // Drawn again, a picture comes out byte for byte the same.
    const auto& entry = SampleWallpaperSet::entries().front();
    auto drawn = SampleWallpaperSet::render(entry);
    ASSERT_TRUE(drawn) << drawn.error().message;
    auto served = backend_->client().Get("/1/files/" + entry.fileName);
    ASSERT_TRUE(served);
    // Both sides are compared as strings, so the rendered byte container and the served body must
    // match byte for byte.
    EXPECT_TRUE(served->body == std::string(drawn->begin(), drawn->end()));
}

} // namespace
