/*
 * Tests foundation::Bundle. It reads keys from a resources folder's Info.json and has a main
 * bundle that can be replaced. It chooses where resources live from the executable's path and a
 * folder named by the environment. A missing or malformed Info.json is handled, and
 * pathForResource stays inside its folder. Folders come from TemporaryDirectory, and every
 * File::writeAtomically result is checked before the lookup that relies on it.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using foundation::Bundle;

TEST(BundleTests, infoDictionaryOfTheShippedResources)
{
    Bundle bundle(testsupport::resourcesDirectory());
    // The version must match WP_PROJECT_VERSION as defined for the build, and an unknown key gives
    // an empty optional.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), WP_PROJECT_VERSION);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), "Wallpapers");
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("NoSuchKey"));
}

TEST(BundleTests, mainBundleFollowsTheEnvironmentAndIsReplaceable)
{
    EXPECT_EQ(Bundle::defaultResourcesDirectory(), testsupport::resourcesDirectory());
    testsupport::TemporaryDirectory folder;
    // setMain returns the previous main bundle, which is put back afterwards so that later tests
    // see the default again.
    auto previous = Bundle::setMain(std::make_shared<Bundle>(folder.path()));
    EXPECT_EQ(Bundle::main().resourcesDirectory(), folder.path());
    Bundle::setMain(previous);
}

TEST(BundleTests, resourcesAreFoundInTheBuildTreeThenTheInstallationThenTheEnvironment)
{
    testsupport::TemporaryDirectory root;
    // Executables sit at build/wallpapers or prefix/bin/wallpapers. The build-tree candidate is
    // resources beside the executable, and the installed one is share/wallpapers under the prefix.
    const auto buildTree = root / "build";
    const auto installed = root / "prefix" / "share" / "wallpapers";
    const auto environment = root / "elsewhere";
    // A resources folder beside the installed executable that never gets Info.json. It is
    // recreated for every case.
    const auto unmarked = root / "prefix" / "bin" / "resources";

    struct Case {
        const char* name;
        std::vector<std::filesystem::path> withInfo;
        std::filesystem::path executable;
        std::filesystem::path fromEnvironment;
        std::filesystem::path expected;
    };
    // The order the cases establish: the build-tree resources folder with Info.json, then the
    // installed share folder with Info.json, then the environment folder, taken even without
    // Info.json, and finally the build tree's resources folder when nothing is found. With an
    // empty executable path, the environment folder is chosen.
    const std::vector<Case> cases{
        {"build tree before the environment",
         {buildTree / "resources", environment},
         buildTree / "wallpapers",
         environment,
         buildTree / "resources"},
        {"installation before the environment",
         {installed, environment},
         root / "prefix" / "bin" / "wallpapers",
         environment,
         installed},
        {"a folder beside without Info.json does not count",
         {installed},
         root / "prefix" / "bin" / "wallpapers",
         {},
         installed},
        {"environment when nothing is beside",
         {environment},
         root / "prefix" / "bin" / "wallpapers",
         environment,
         environment},
        {"environment named even without Info.json", {}, buildTree / "wallpapers", environment, environment},
        {"the build tree's folder when nothing is found",
         {},
         buildTree / "wallpapers",
         {},
         buildTree / "resources"},
        {"environment when the executable is unknown", {environment}, {}, environment, environment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a clean tree, because Info.json files left by earlier cases would
        // change the answer.
        std::filesystem::remove_all(root.path() / "build");
        std::filesystem::remove_all(root.path() / "prefix");
        std::filesystem::remove_all(environment);
        std::filesystem::create_directories(unmarked);
        for (const auto& folder : c.withInfo) {
            ASSERT_TRUE(foundation::File::writeAtomically(folder / "Info.json", "{}").ok());
        }
        EXPECT_EQ(Bundle::resourcesDirectoryFor(c.executable, c.fromEnvironment), c.expected);
    }
}

TEST(BundleTests, missingOrMalformedInfoIsAnEmptyDictionaryReportedOnce)
{
    // Three inputs: no file at all (the null pointer), JSON that is an array rather than an
    // object, and text that is not JSON.
    for (const char* contents : {static_cast<const char*>(nullptr), "[\"not\", \"an object\"]", "{broken"}) {
        SCOPED_TRACE(contents ? contents : "(no file)");
        testsupport::TemporaryDirectory folder;
        if (contents) {
            ASSERT_TRUE(foundation::File::writeAtomically(folder / "Info.json", contents).ok());
        }
        foundation::Console::Capture console;
        Bundle bundle(folder.path());
        EXPECT_FALSE(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"));
        EXPECT_FALSE(bundle.objectForInfoDictionaryKey("CFBundleName"));
        // Each problem is reported as exactly one console line, and every key then reads as
        // absent.
        EXPECT_EQ(console.lines().size(), 1u);
    }
}

TEST(BundleTests, pathForResourceFindsFilesInsideTheFolderOnly)
{
    testsupport::TemporaryDirectory folder;
    ASSERT_TRUE(foundation::File::writeAtomically(folder / "images" / "saveIcon.png", "png").ok());
    ASSERT_TRUE(foundation::File::writeAtomically(folder / "terms.txt", "text").ok());
    Bundle bundle(folder / "images");
    Bundle root(folder.path());

    // A resource can be named whole, by name and extension, or with an extension that carries its
    // own dot plus a subfolder of the bundle.
    EXPECT_EQ(bundle.pathForResource("saveIcon.png"), folder / "images" / "saveIcon.png");
    EXPECT_EQ(bundle.pathForResource("saveIcon", "png"), folder / "images" / "saveIcon.png");
    EXPECT_EQ(root.pathForResource("saveIcon", ".png", "images"), folder / "images" / "saveIcon.png");
    EXPECT_FALSE(bundle.pathForResource("missing.png"));
    EXPECT_FALSE(bundle.pathForResource(""));
    // Refused: a missing file, an empty name, a folder, and any name or subfolder that leads
    // outside the bundle's folder, whether through .. or an absolute path.
    EXPECT_FALSE(root.pathForResource("images")) << "a folder is not a resource file";
    EXPECT_FALSE(bundle.pathForResource("../terms.txt"));
    EXPECT_FALSE(bundle.pathForResource((folder / "terms.txt").string()));
    EXPECT_FALSE(bundle.pathForResource("terms", "txt", ".."));
}

} // namespace
