/*
 * Eight threads read appVersion at once, and each must get the same shared string, equal to
 * WP_PROJECT_VERSION, from a lookup that ran only once.
 */
#include "core/AppVersion.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(AppVersionTests, readFromTheBundleOnceAndTheSameEverywhere)
{
    // Each thread stores the address it was given, so the check below compares identity, not just
    // text.
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> readers;
    for (auto& slot : seen) {
        readers.emplace_back([&slot] { slot = &appVersion(); });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(appVersion(), WP_PROJECT_VERSION);
    for (const auto* version : seen) {
        EXPECT_EQ(version, &appVersion());
    }
    EXPECT_EQ(appVersionLookupCount(), 1);
}

} // namespace
