/*
 * Tests DeviceInfo. The system version is read from os-release text, from a file, and from the
 * running system, and uname goes through a function that tests can replace and restore.
 */
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/File.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using foundation::DeviceInfo;

TEST(DeviceInfoTests, systemVersionFromOsReleaseText)
{
    // VERSION_ID is read with double or single quotes, escaped quotes and CRLF endings, and a key
    // that merely ends in VERSION_ID is ignored. BUILD_ID is used when VERSION_ID is absent, and
    // an empty value or empty text gives unknown.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "12"},
        {"NAME=Fedora\nVERSION_ID=40\n", "40"},
        {"VERSION_ID='22.04'\r\n", "22.04"},
        {"MY_VERSION_ID=9\nVERSION_ID=\"3.\\\"1\\\"\"\n", "3.\"1\""},
        {"NAME=Arch\nBUILD_ID=rolling\n", "rolling"},
        {"NAME=Debian\nVERSION_ID=\n", "unknown"},
        {"", "unknown"},
    };
    for (const auto& [text, version] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DeviceInfo::systemVersionFromText(text), version);
    }
}

TEST(DeviceInfoTests, systemVersionFromAFile)
{
    testsupport::TemporaryDirectory folder;
    ASSERT_TRUE(foundation::File::writeAtomically(folder / "os-release", "VERSION_ID=\"12\"\n").ok());
    EXPECT_EQ(DeviceInfo::systemVersionFrom(folder / "os-release"), "12");
    // A missing file gives unknown rather than an error.
    EXPECT_EQ(DeviceInfo::systemVersionFrom(folder / "missing"), "unknown");
    // The running system's answer varies, so only that it is non-empty is checked.
    EXPECT_FALSE(DeviceInfo::systemVersion().empty());
}

TEST(DeviceInfoTests, unameIsTheSystemCallUnlessReplaced)
{
    struct utsname real {};
    ASSERT_EQ(DeviceInfo::uname(&real), 0);
    EXPECT_GT(std::strlen(real.machine), 0u);

    // The replacement fails with EFAULT and leaves the record untouched. setUnameFunction returns
    // the previous function, and restoring it brings back success.
    auto previous = DeviceInfo::setUnameFunction([](struct utsname*) {
        errno = EFAULT;
        return -1;
    });
    struct utsname record {};
    EXPECT_EQ(DeviceInfo::uname(&record), -1);
    EXPECT_EQ(record.machine[0], '\0');
    DeviceInfo::setUnameFunction(previous);
    EXPECT_EQ(DeviceInfo::uname(&record), 0);
}

} // namespace
