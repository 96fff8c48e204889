/*
 * Checks that EncodedImage::keep gives back a 3 MiB WebP payload byte for byte. It runs once with
 * the default temporary folder and once with TMPDIR pointed at a folder that does not exist. It
 * also checks that the one unnamed file opened in the first case is gone once the image is
 * destroyed.
 */
#include "platform/graphics/EncodedImage.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using graphics::EncodedImage;
using graphics::ImageFormat;

TEST(EncodedImage, GivesBackThePublishedBytesWhetherOrNotATemporaryFileCanBeMade)
{
    struct Case {
        std::string name;
        std::optional<std::string> temporaryFolder;
        int filesKept; // without a name: the bytes are not in memory
    };
    const std::vector<Case> cases{
        {"the system's temporary folder", std::nullopt, 1},
        {"no temporary folder", "/nonexistent/folder", 0},
    };
    // i × 7 alone would repeat every 256 bytes; the i / 4093 term shifts the pattern so that the
    // blocks differ.
    std::vector<std::uint8_t> published(3 << 20);
    for (std::size_t i = 0; i < published.size(); ++i) {
        published[i] = std::uint8_t(i * 7 + i / 4093);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<testsupport::EnvironmentOverride> folder;
        if (c.temporaryFolder) {
            folder.emplace("TMPDIR", *c.temporaryFolder);
        }
        const int before = testsupport::openUnnamedFiles();
        {
            // The enclosing block ends the image's life before the file count is checked again
            // below.
            const auto kept = EncodedImage::keep(ImageFormat::webp, published);
            EXPECT_EQ(testsupport::openUnnamedFiles(), before + c.filesKept);
            EXPECT_EQ(kept->format(), ImageFormat::webp);
            EXPECT_EQ(kept->size(), published.size());
            auto bytes = kept->bytes();
            ASSERT_TRUE(bytes) << bytes.error().message;
            EXPECT_EQ(*bytes, published);
        }
        EXPECT_EQ(testsupport::openUnnamedFiles(), before) << "the file goes with the image";
    }
}

} // namespace
