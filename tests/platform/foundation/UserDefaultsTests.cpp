/*
 * Tests UserDefaults, a key-value store kept as one JSON object in a file. Each test opens a store
 * on a file in a temporary folder, changes or reads values, then checks the file through
 * File::read and nlohmann::json. Changes stay in memory until flush or the store's destruction
 * writes them. An unreadable file is moved aside with one console line before anything replaces
 * it. A failed write leaves the old file in place and is tried again on the next flush.
 */
#include "platform/foundation/Console.h"
#include "platform/foundation/File.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using foundation::UserDefaults;
using nlohmann::json;
namespace fs = std::filesystem;

// Returns file names only, sorted, so a folder can be compared with a fixed list.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// `depth` arrays, one inside the other, around a 0.
std::string nestedList(std::size_t depth)
{
    return std::string(depth, '[') + "0" + std::string(depth, ']');
}

json fileContents(const fs::path& file)
{
    return json::parse(foundation::File::read(file).value());
}

TEST(UserDefaultsTests, valuesWrittenByOneStoreAreReadByTheNext)
{
    testsupport::TemporaryDirectory folder;
    // The settings folder does not exist yet, so the store is expected to create it when writing.
    const auto file = folder / "settings" / "defaults.json";
    {
        UserDefaults defaults(file);
        defaults.setInteger(41, "appOpens");
        // A second set replaces the first, and setting then removing a key leaves no trace in the
        // file.
        defaults.setInteger(42, "appOpens");
        defaults.setBool(true, "stopPrompt");
        defaults.setObject("hello", "greeting");
        defaults.setInteger(7, "gone");
        defaults.removeObjectForKey("gone");
        ASSERT_TRUE(defaults.flush().ok());
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.integerForKey("appOpens"), 42);
    EXPECT_TRUE(reopened.boolForKey("stopPrompt"));
    EXPECT_EQ(reopened.stringForKey("greeting"), "hello");
    EXPECT_FALSE(reopened.objectForKey("gone"));
    EXPECT_EQ(filesIn(folder / "settings"), std::vector<fs::path>{"defaults.json"})
        << "no temporary file left";
}

TEST(UserDefaultsTests, pendingChangesAreWrittenWhenTheStoreCloses)
{
    testsupport::TemporaryDirectory folder;
    const auto file = folder / "defaults.json";
    {
        UserDefaults defaults(file);
        // Two hundred changes are made with no flush, and destroying the store must still write
        // the last one.
        for (int i = 1; i <= 200; ++i) {
            defaults.setInteger(i, "counter");
        }
    }
    EXPECT_EQ(fileContents(file), json({{"counter", 200}}));
}

TEST(UserDefaultsTests, typedReadsOfStoredValues)
{
    struct Case {
        const char* stored; // the file's value for "key"; nullptr: key absent
        std::int64_t integer;
        bool boolean;
        bool present;
    };
    // Integer reads cut off a fraction (2.9 gives 2), give 0 for a number out of range (1e300) and
    // clamp a too-large integer to INT64_MAX. Boolean reads are true for any nonzero number and
    // for true, and false for strings and arrays. A stored null counts as absent.
    const Case cases[] = {
        {nullptr, 0, false, false},
        {"12", 12, true, true},
        {"-3", -3, true, true},
        {"0", 0, false, true},
        {"2.9", 2, true, true},
        {"1e300", 0, true, true},
        {"18446744073709551615", INT64_MAX, true, true},
        {"true", 1, true, true},
        {"false", 0, false, true},
        {"\"12\"", 0, false, true},
        {"[1]", 0, false, true},
        {"null", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        testsupport::TemporaryDirectory folder;
        const auto file = folder / "defaults.json";
        // Each case writes its own file, {"key": <stored>} or {} when the key is absent, before
        // the store opens it.
        std::string text = c.stored ? std::string("{\"key\": ") + c.stored + "}" : "{}";
        ASSERT_TRUE(foundation::File::writeAtomically(file, text).ok());
        UserDefaults defaults(file);
        EXPECT_EQ(defaults.integerForKey("key"), c.integer);
        EXPECT_EQ(defaults.boolForKey("key"), c.boolean);
        EXPECT_EQ(defaults.objectForKey("key").has_value(), c.present);
    }
}

TEST(UserDefaultsTests, countersStartAtOneAndStopAtTheLargestInteger)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // The expected values follow the typed reads above, plus one, stopping at the largest int64.
    // For example, text reads as 0 and becomes 1, and 2.7 reads as 2 and becomes 3.
    const struct {
        const char* name;
        std::optional<json> stored;
        std::int64_t after;
    } cases[] = {
        {"absent", std::nullopt, 1},
        {"null counts as absent", json(nullptr), 1},
        {"a count", 41, 42},
        {"negative", -5, -4},
        {"text reads as 0", "many", 1},
        {"a fraction is cut", 2.7, 3},
        {"true reads as 1", true, 2},
        {"one below the largest", largest - 1, largest},
        {"the largest stays", largest, largest},
        {"beyond the largest", std::numeric_limits<std::uint64_t>::max(), largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryDirectory folder;
        const auto file = folder / "defaults.json";
        if (c.stored) {
            // Absent cases write no file at all, so the store starts without one.
            ASSERT_TRUE(foundation::File::writeAtomically(file, json{{"appOpens", *c.stored}}.dump()).ok());
        }
        UserDefaults defaults(file);
        EXPECT_EQ(defaults.incrementInteger("appOpens"), c.after);
        EXPECT_EQ(defaults.integerForKey("appOpens"), c.after);
        ASSERT_TRUE(defaults.flush().ok());
        // The flushed file must hold the same clamped value, not just the store's memory.
        EXPECT_EQ(fileContents(file)["appOpens"], c.after);
    }
}

TEST(UserDefaultsTests, unreadableFileIsMovedAsideAndReportedOnce)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Covers six ways a file can fail to load: broken JSON, JSON that is not an object, invalid
    // UTF-8, a folder in its place, and two cases of nesting past the 64 levels allowed.
    const Case cases[] = {
        {"broken JSON",
         [](const fs::path& f) {
             ASSERT_TRUE(foundation::File::writeAtomically(f, "{\"appOpens\": ").ok());
         }},
        {"not an object",
         [](const fs::path& f) { ASSERT_TRUE(foundation::File::writeAtomically(f, "[1, 2]").ok()); }},
        {"invalid UTF-8",
         [](const fs::path& f) {
             ASSERT_TRUE(foundation::File::writeAtomically(f, "{\"a\": \"\xff\"}").ok());
         }},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
        // Valid JSON, but deeper than anything stored here: writing it back would recurse as deep.
        {"nested 100,000 deep",
         [](const fs::path& f) {
             ASSERT_TRUE(foundation::File::writeAtomically(f, "{\"a\": " + nestedList(100000) + "}").ok());
         }},
        {"nested 65 deep",
         [](const fs::path& f) {
             // The arrays nest 64 deep, and the enclosing object makes 65, one past the limit.
             ASSERT_TRUE(foundation::File::writeAtomically(f, "{\"a\": " + nestedList(64) + "}").ok());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryDirectory folder;
        const auto file = folder / "defaults.json";
        c.make(file);
        // An earlier set-aside file must survive as well.
        ASSERT_TRUE(foundation::File::writeAtomically(folder / "defaults.json.corrupt", "older").ok());

        foundation::Console::Capture console;
        {
            UserDefaults defaults(file);
            EXPECT_FALSE(defaults.objectForKey("appOpens"));
            defaults.setInteger(1, "appOpens");
            ASSERT_TRUE(defaults.flush().ok());
        }
        // Exactly one console line is expected, and it must name defaults.json.corrupt-2, since
        // .corrupt is already taken.
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_NE(console.lines()[0].find("defaults.json.corrupt-2"), std::string::npos)
            << console.lines()[0];
        EXPECT_EQ(foundation::File::read(folder / "defaults.json.corrupt").value(), "older");
        EXPECT_TRUE(fs::exists(folder / "defaults.json.corrupt-2"));
        // The new file holds only what was set after the move; nothing from the bad file is kept.
        EXPECT_EQ(fileContents(file), json({{"appOpens", 1}}));
    }
}

TEST(UserDefaultsTests, fileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    testsupport::TemporaryDirectory folder;
    const auto file = folder / "defaults.json";
    ASSERT_TRUE(foundation::File::writeAtomically(file, "not json").ok());
    // With read and execute only, the file can still be read, but it cannot be renamed or replaced
    // within the folder.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    foundation::Console::Capture console;
    {
        UserDefaults defaults(file);
        defaults.setInteger(1, "appOpens");
        // Flush fails because the bad file can be neither moved aside nor overwritten, yet the
        // value stays readable from memory.
        EXPECT_FALSE(defaults.flush().ok());
        EXPECT_EQ(defaults.integerForKey("appOpens"), 1);
    }
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(foundation::File::read(file).value(), "not json");
}

// Writes beyond this size fail with EFBIG: a disk-full style fault that binds the superuser too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
        // test process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft limit back.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undoes the constructor in reverse order: the limit first, then the signal handler.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// A file as deep as is allowed, and wide, is kept and written back no larger than it came.
TEST(UserDefaultsTests, deepestReadableFileIsKeptAndNotInflated)
{
    testsupport::TemporaryDirectory folder;
    const auto file = folder / "defaults.json";
    // Builds 63 arrays, with the innermost holding 2000 zeros. Inside the outer object that makes
    // 64 levels, the deepest allowed.
    std::string wide = std::string(62, '[') + "[0";
    for (int i = 1; i < 2000; ++i) {
        wide += ",0";
    }
    wide += std::string(63, ']');
    const std::string original = "{\"wide\":" + wide + "}";
    ASSERT_TRUE(foundation::File::writeAtomically(file, original).ok());

    foundation::Console::Capture console;
    {
        UserDefaults defaults(file);
        ASSERT_TRUE(defaults.objectForKey("wide"));
        defaults.setInteger(1, "appOpens");
        ASSERT_TRUE(defaults.flush().ok());
    }
    EXPECT_TRUE(console.lines().empty());
    const std::string added = R"("appOpens":1,)";
    // The rewrite may add only the new key, its comma and one more byte, so the store must write
    // compact JSON, not an indented form that would grow with the 2000 elements.
    EXPECT_LE(foundation::File::read(file).value().size(), original.size() + added.size() + 1);
    EXPECT_EQ(fileContents(file), json({{"appOpens", 1}, {"wide", json::parse(wide)}}));
}

TEST(UserDefaultsTests, failedWriteLeavesThePreviousFileAndIsRetried)
{
    testsupport::TemporaryDirectory folder;
    const auto file = folder / "defaults.json";
    UserDefaults defaults(file);
    defaults.setInteger(3, "appOpens");
    ASSERT_TRUE(defaults.flush().ok());
    const auto before = foundation::File::read(file).value();

    foundation::Console::Capture console;
    {
        // The limit is only 16 bytes over the current file's size, too small for the 4096-byte
        // note, so the write fails part way.
        FileSizeLimit limit(before.size() + 16);
        defaults.setObject(std::string(4096, 'x'), "note");
        auto status = defaults.flush();
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().message.find(file.string()), std::string::npos) << status.error().message;
        defaults.setInteger(4, "appOpens");
        // A second failed flush in the same run of failures must not warn again.
        EXPECT_FALSE(defaults.flush().ok());
    }
    EXPECT_EQ(foundation::File::read(file).value(), before);
    EXPECT_EQ(filesIn(folder.path()), std::vector<fs::path>{"defaults.json"}) << "no temporary file left";
    EXPECT_EQ(console.lines().size(), 1u) << "one warning per run of failures";

    // Once the limit is lifted, flush writes the pending changes even though none was made since
    // the failure.
    ASSERT_TRUE(defaults.flush().ok()) << "flush tries the failed write again";
    EXPECT_EQ(fileContents(file)["appOpens"], 4);
}

TEST(UserDefaultsTests, standardStoreIsReplaceableAndLivesInTheConfigFolder)
{
    testsupport::TemporaryDirectory folder;
    auto mine = std::make_shared<UserDefaults>(folder / "defaults.json");
    // setStandard returns the store it replaces, which is then put back so other tests see the
    // usual one.
    auto previous = UserDefaults::setStandard(mine);
    EXPECT_EQ(&UserDefaults::standard(), mine.get());
    UserDefaults::setStandard(previous);

    ::setenv("WALLPAPERS_CONFIG_DIR", folder.path().c_str(), 1);
    // With WALLPAPERS_CONFIG_DIR set, the standard file is defaults.json inside that folder.
    EXPECT_EQ(UserDefaults::standardFile(), folder / "defaults.json");
    ::unsetenv("WALLPAPERS_CONFIG_DIR");
}

} // namespace
