/*
 * Checks that deviceModelIdentifier reports the machine field of the uname record.
 * DeviceInfo::setUnameFunction swaps in a fake uname, so the tests can feed it exact bytes. The
 * cases cover a missing terminator, embedded NULs, non-ASCII bytes and a failed call.
 */
#include "core/DeviceModel.h"
#include "platform/foundation/DeviceInfo.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using foundation::DeviceInfo;

class DeviceModelTests : public testing::Test {
protected:
    // An empty function puts the real uname back, so a fake installed by one test can't reach the
    // next.
    void TearDown() override { DeviceInfo::setUnameFunction({}); }
};

TEST_F(DeviceModelTests, machineFieldOfTheSystemRecord)
{
    struct utsname real {};
    ASSERT_EQ(::uname(&real), 0);
    EXPECT_EQ(deviceModelIdentifier(), real.machine);
    EXPECT_FALSE(deviceModelIdentifier().empty());
}

TEST_F(DeviceModelTests, machineFieldsDecoded)
{
    struct Case {
        const char* name;
        std::string machine; // bytes written into the field, NULs included
        std::string identifier;
    };
    // The field's fixed size lets one case fill it completely with no terminating NUL. The
    // identifier must then stop at the field's end.
    const std::size_t width = sizeof(utsname{}.machine);
    const Case cases[] = {
        {"plain", "aarch64", "aarch64"},
        {"ends at the first NUL", std::string("arm\0junk", 8), "arm"},
        {"fills the whole field", std::string(width, 'x'), std::string(width, 'x')},
        {"bytes outside ASCII", "x86\xff\x80", "x86??"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake writes only the case's bytes, so the rest of the record stays as the caller
        // left it. The "empty" case copies nothing, and its expected "" shows the field starts
        // zeroed.
        DeviceInfo::setUnameFunction([&c](struct utsname* record) {
            std::memcpy(record->machine, c.machine.data(), c.machine.size());
            std::memcpy(record->sysname, "Linux", 5);
            return 0;
        });
        EXPECT_EQ(deviceModelIdentifier(), c.identifier);
    }
}

// When uname returns -1, nothing is written. The identifier is then the untouched, zeroed field,
// not an error.
TEST_F(DeviceModelTests, failingUnameGivesTheZeroedFieldAsEmptyText)
{
    DeviceInfo::setUnameFunction([](struct utsname*) {
        errno = EFAULT;
        return -1;
    });
    EXPECT_EQ(deviceModelIdentifier(), "");
}

} // namespace
