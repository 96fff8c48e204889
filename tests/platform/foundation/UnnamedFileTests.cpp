/*
 * Checks UnnamedFile, which keeps bytes in a file without a name. Its bytes must read back intact
 * after a move, and exactly one such file must be open while it lives. Creating one with no usable
 * temporary folder must give an error that says so.
 */
#include "platform/foundation/UnnamedFile.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using foundation::UnnamedFile;
using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Neighbouring bytes differ by 131 or 132. The i / 251 term shifts the sequence every 251
        // bytes, so it does not simply repeat every 256.
        bytes[i] = std::uint8_t(i * 131 + i / 251);
    }
    return bytes;
}

TEST(UnnamedFile, GivesBackItsBytesFromAnyHolderAndIsClosedWithTheLast)
{
    const int before = testsupport::openUnnamedFiles();
    // The sizes 0, 1 and 5 << 20 (5 MiB) cover an empty file, a single byte and a large one.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5) << 20}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const Bytes bytes = pattern(size);
        {
            auto file = UnnamedFile::create(bytes);
            ASSERT_TRUE(file) << file.error().message;
            EXPECT_EQ(file->size(), size);
            UnnamedFile moved = std::move(*file);
            auto read = moved.read();
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, bytes);
            EXPECT_EQ(testsupport::openUnnamedFiles(), before + 1)
                << "the bytes are kept in a file without a name";
        }
        EXPECT_EQ(testsupport::openUnnamedFiles(), before);
    }
}

TEST(UnnamedFile, WithoutATemporaryFolderIsAnErrorThatSaysSo)
{
    testsupport::EnvironmentOverride missing("TMPDIR", "/nonexistent/folder");
    auto file = UnnamedFile::create(pattern(10));
    ASSERT_FALSE(file);
    EXPECT_NE(file.error().message.find("no temporary folder to keep 10 bytes"), std::string::npos)
        << file.error().message;
}

} // namespace
