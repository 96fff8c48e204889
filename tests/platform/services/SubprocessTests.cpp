/*
 * Tests Subprocess::run: feeding input, capturing standard output and standard error separately
 * along with the exit status, and cutting captured output at maxOutputBytes. It also checks that a
 * program that cannot be started, or an empty argument list, is reported as an error. isOnPath is
 * checked for one present and one absent program.
 */
#include "platform/services/Subprocess.h"

#include <gtest/gtest.h>

namespace {

using services::Subprocess;

TEST(Subprocess, CollectsOutputAndExitStatusWhenAsked)
{
    Subprocess::Options options;
    options.captureOutput = true;
    options.input = "typed input";
    // The shell copies its input, adds a newline, writes one line to standard error and exits with
    // 3, so each channel and the status can be checked apart.
    const auto outcome = Subprocess::run({"sh", "-c", "cat; echo; echo problem >&2; exit 3"}, options);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->exitStatus, 3);
    EXPECT_EQ(outcome->output, "typed input\n");
    EXPECT_EQ(outcome->errorOutput, "problem\n");
}

TEST(Subprocess, AChildThatIgnoresItsInputDoesNotHurtTheCaller)
{
    Subprocess::Options options;
    options.input = std::string(4 * 1024 * 1024, 'x'); // far more than a pipe holds
    // `true` exits without reading its input, so writing the 4 MiB input must neither block the
    // caller nor turn the run into a failure.
    const auto outcome = Subprocess::run({"true"}, options);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->exitStatus, 0);
}

TEST(Subprocess, OutputBeyondTheLimitIsCutAndAMissingProgramIsAnError)
{
    Subprocess::Options options;
    options.captureOutput = true;
    options.maxOutputBytes = 10;
    const auto outcome = Subprocess::run({"sh", "-c", "yes | head -c 100000"}, options);
    ASSERT_TRUE(outcome);
    // Output stops at exactly 10 bytes even though the child writes 100000, and the run still
    // counts as a success.
    EXPECT_EQ(outcome->output.size(), 10u);

    // The error message names the program that could not be started.
    const auto missing = Subprocess::run({"no-such-program-anywhere"});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("no-such-program-anywhere"), std::string::npos);
    EXPECT_FALSE(Subprocess::run(std::vector<std::string>{}));
    EXPECT_TRUE(Subprocess::isOnPath("sh"));
    EXPECT_FALSE(Subprocess::isOnPath("no-such-program-anywhere"));
}

} // namespace
