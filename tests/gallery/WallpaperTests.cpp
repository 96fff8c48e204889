/*
 * Checks the Wallpaper entry: a new entry holds only the image it was built with, and update
 * copies each field from a backend "Data" object only when the value has the expected kind. Values
 * of the wrong kind leave fields from an earlier update in place, and update never touches loaded
 * or image. Holders of the same shared_ptr see one entry.
 */
#include "gallery/Wallpaper.h"
#include "platform/backend/Object.h"

#include <gtest/gtest.h>

namespace {

using backend::Value;

// The fields expected after update; the defaults mean nothing was read.
struct Expected {
    std::optional<backend::File> imageData;
    std::string serverObjectID;
    std::optional<std::int64_t> number;
    bool isAd = false;
    std::optional<std::string> adLink;
};

// Builds an object of class "Data" whose objectId may be absent and sets each given value on it,
// to serve as the input of update.
backend::Object dataObject(std::optional<std::string> objectId, backend::Map values)
{
    backend::ObjectRecord record;
    record.className = "Data";
    record.objectId = std::move(objectId);
    backend::Object object(std::move(record));
    for (auto& [key, value] : values) {
        object.set(key, value);
    }
    return object;
}

// Even with a null image, every other field starts empty, zero or false.
TEST(WallpaperTests, newEntryHoldsOnlyItsImage)
{
    auto image = std::shared_ptr<graphics::Image>();
    Wallpaper wallpaper(image);
    EXPECT_EQ(wallpaper.image, image);
    EXPECT_FALSE(wallpaper.imageData);
    EXPECT_EQ(wallpaper.serverObjectID, "");
    EXPECT_FALSE(wallpaper.number);
    EXPECT_FALSE(wallpaper.loaded);
    EXPECT_FALSE(wallpaper.isAd);
    EXPECT_FALSE(wallpaper.adLink);
}

// The rows show the rules. order must be a whole number: the text "7" and 7.5 are dropped, but -3
// is kept. image must be a File. adLink is read only when isAd is a Boolean, even false, and only
// when it is text. Null values count as absent, and a missing objectId leaves the id as "".
TEST(WallpaperTests, updateTakesEachValueOnlyOfItsKind)
{
    const backend::File file("a.jpg", "http://127.0.0.1:1/files/a.jpg");
    struct Case {
        const char* name;
        std::optional<std::string> objectId;
        backend::Map values;
        Expected expected;
    };
    const std::optional<std::string> noText;
    const std::optional<std::int64_t> noNumber;
    const std::optional<backend::File> noFile;
    const std::string link = "https://x.example";
    const Case cases[] = {
        {"all five of the right kinds",
         "obj1",
         {{"image", file}, {"order", 7}, {"isAd", true}, {"adLink", "https://ads.example.com"}},
         {file, "obj1", 7, true, "https://ads.example.com"}},
        {"nothing", std::nullopt, {}, {noFile, "", noNumber, false, noText}},
        {"order as text", "o", {{"order", "7"}}, {noFile, "o", noNumber, false, noText}},
        {"order as a number with a fraction", "o", {{"order", 7.5}}, {noFile, "o", noNumber, false, noText}},
        {"order negative", "o", {{"order", -3}}, {noFile, "o", -3, false, noText}},
        {"image not a file", "o", {{"image", "a.jpg"}}, {noFile, "o", noNumber, false, noText}},
        {"isAd missing, adLink present", "o", {{"adLink", link}}, {noFile, "o", noNumber, false, noText}},
        {"isAd as text, adLink present",
         "o",
         {{"isAd", "true"}, {"adLink", link}},
         {noFile, "o", noNumber, false, noText}},
        {"isAd false, adLink present",
         "o",
         {{"isAd", false}, {"adLink", link}},
         {noFile, "o", noNumber, false, link}},
        {"isAd true, adLink a number",
         "o",
         {{"isAd", true}, {"adLink", 5}},
         {noFile, "o", noNumber, true, noText}},
        {"null values",
         "o",
         {{"image", nullptr}, {"order", nullptr}, {"isAd", nullptr}},
         {noFile, "o", noNumber, false, noText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh entry for each case, so no earlier row's values remain.
        Wallpaper wallpaper(nullptr);
        wallpaper.update(dataObject(c.objectId, c.values));
        EXPECT_EQ(wallpaper.imageData, c.expected.imageData);
        EXPECT_EQ(wallpaper.serverObjectID, c.expected.serverObjectID);
        EXPECT_EQ(wallpaper.number, c.expected.number);
        EXPECT_EQ(wallpaper.isAd, c.expected.isAd);
        EXPECT_EQ(wallpaper.adLink, c.expected.adLink);
        // update sets neither loaded nor image, whatever the object holds.
        EXPECT_FALSE(wallpaper.loaded);
        EXPECT_FALSE(wallpaper.image);
    }
}

// The first update fills every field. The second has no objectId and only values of the wrong
// kind, for example 0 for isAd is a number and not a Boolean. So every field keeps its first
// value, and loaded, set by hand in between, survives.
TEST(WallpaperTests, valuesOfAnotherKindLeaveEarlierValuesAlone)
{
    const backend::File file("a.jpg", "http://127.0.0.1:1/files/a.jpg");
    Wallpaper wallpaper(nullptr);
    wallpaper.update(dataObject(
        "first", {{"image", file}, {"order", 3}, {"isAd", true}, {"adLink", "https://a.example"}}));
    wallpaper.loaded = true;
    wallpaper.update(dataObject(
        std::nullopt, {{"image", 1}, {"order", "4"}, {"isAd", 0}, {"adLink", "https://b.example"}}));
    EXPECT_EQ(wallpaper.imageData, file);
    EXPECT_EQ(wallpaper.serverObjectID, "first");
    EXPECT_EQ(wallpaper.number, 3);
    EXPECT_TRUE(wallpaper.isAd);
    EXPECT_EQ(wallpaper.adLink, "https://a.example") << "adLink is not read when isAd is not a Boolean";
    EXPECT_TRUE(wallpaper.loaded) << "update never touches loaded";
}

// Both vectors hold the same pointer, so setting loaded through one is seen through the other.
TEST(WallpaperTests, holdersShareOneEntry)
{
    auto entry = std::make_shared<Wallpaper>(nullptr);
    std::vector<std::shared_ptr<Wallpaper>> wallpapers;
    std::vector<std::shared_ptr<Wallpaper>> filteredWallpapers;
    wallpapers.push_back(entry);
    filteredWallpapers.push_back(entry);
    wallpapers[0]->loaded = true;
    EXPECT_TRUE(filteredWallpapers[0]->loaded);
}

} // namespace
