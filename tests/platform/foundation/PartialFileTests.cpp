/*
 * Tests the clean-up of temporaries that interrupted atomic writes leave behind. A writer's
 * temporary is named .wallpapers-partial-<pid>-<name>-<suffix>. PartialFile::removeStale is
 * expected to delete files of that form whose pid no longer runs, return their paths and keep
 * every other entry shown, directories included. Opening a UserDefaults store on a folder that
 * holds such a leftover is expected to leave only the store's file.
 */
#include "platform/foundation/File.h"
#include "platform/foundation/PartialFile.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using foundation::PartialFile;
namespace fs = std::filesystem;

// Returns the sorted names of the folder's entries. Sorting keeps comparisons stable, and a name
// with a leading dot sorts before letters.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const fs::path& file)
{
    ASSERT_TRUE(foundation::File::writeAtomically(file, "partial"));
}

// A write killed half way leaves its temporary, named for its process; the next start removes it.
TEST(PartialFileTest, OpeningDefaultsRemovesWhatAKilledWriterLeft)
{
    testsupport::TemporaryDirectory folder;
    const fs::path file = folder / "defaults.json";
    ASSERT_TRUE(foundation::File::writeAtomically(file, R"({"appOpens": 3})"));

    // Per the checks below, the writer is stopped by a 4096-byte file-size limit while writing 64
    // KiB of spaces, and the value returned is its pid.
    const int killed = testsupport::runKilledWhileWriting(
        [&] { (void)foundation::File::writeAtomically(file, std::string(64 * 1024, ' ')); }, 4096);
    ASSERT_GT(killed, 0) << "the writer was not killed by the file-size limit";
    const std::string left = ".wallpapers-partial-" + std::to_string(killed) + "-defaults.json-";
    const auto before = namesIn(folder.path());
    ASSERT_EQ(before.size(), 2u) << "the file and the killed writer's temporary";
    // The temporary starts with a dot, so it sorts first. rfind with position 0 can match only at
    // the start, which makes this a prefix test, since the random suffix varies.
    EXPECT_EQ(before[0].rfind(left, 0), 0u) << before[0];
    EXPECT_EQ(fs::file_size(folder / before[0]), 4096u);

    foundation::UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("appOpens"), 3);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"defaults.json"});
}

TEST(PartialFileTest, OnlyTemporariesOfEndedProcessesAreRemoved)
{
    testsupport::TemporaryDirectory folder;
    // A process that has ended: its pid, waited for, no longer runs (until the system reuses it).
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    // Reaping the child with waitpid removes its process entry, so its pid then belongs to no
    // running process.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);

    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".wallpapers-partial-" + std::to_string(gone) + "-defaults.json-Ab12Cd", true},
        {".wallpapers-partial-" + std::to_string(gone) + "-new-Ab12Cd", true},
        {".wallpapers-partial-" + std::to_string(::getpid()) + "-defaults.json-Ab12Cd", false}, // this one
        {".wallpapers-partial-1-new-Ab12Cd", false}, // a process that runs: init, here
        {".wallpapers-partial-x-new-Ab12Cd", false},
        {".wallpapers-partial-" + std::to_string(gone), false},
        {"defaults.json.tmp-Ab12Cd", false},
        {".writing-Ab12Cd", false},
        {"Wallpaper-20240301-120000.jpg", false},
    };
    for (const auto& c : cases) {
        touch(folder / c.name);
    }
    // A directory with a stale name must survive: only files are removed.
    fs::create_directory(folder / (".wallpapers-partial-" + std::to_string(gone) + "-folder-Ab12Cd"));

    const auto removed = PartialFile::removeStale(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed);
        EXPECT_EQ(std::count(removed.begin(), removed.end(), folder / c.name), c.removed ? 1 : 0);
    }
    EXPECT_TRUE(
        fs::is_directory(folder / (".wallpapers-partial-" + std::to_string(gone) + "-folder-Ab12Cd")));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(PartialFile::removeStale(folder / "missing").empty());
}

} // namespace
