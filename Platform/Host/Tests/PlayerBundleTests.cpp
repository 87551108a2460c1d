#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
struct PlayerRun
{
    int exitStatus;
    std::string errors;
    std::string output;
};

// `environment`: assignments the player's command starts with.
PlayerRun RunPlayerOn(const TemporaryDirectory& temp, const std::string& bundle, const std::string& options = "",
                      const std::string& environment = "")
{
    const std::string errors = temp.Path("stderr.txt");
    const std::string output = temp.Path("stdout.txt");
    const std::string command =
        environment + " " + TestPlayerPath() + " --bundle '" + bundle + "' " + options + " > '" + output + "' 2> '" + errors + "'";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadRawFile(errors), ReadRawFile(output)};
}

TEST(PlayerBundle, APathThatIsNoFolderIsAnErrorAndNothingStarts)
{
    TemporaryDirectory temp;
    WriteRawFile(temp.Path("game.txt"), "not a bundle");
    const struct
    {
        std::string bundle;
        std::string error;
    } cases[] = {
        {temp.Path("missing"), "oxlen-player: the bundle folder '" + temp.Path("missing") +
                                   "' cannot be opened: No such file or directory\n"},
        {temp.Path("game.txt/Data"),
         "oxlen-player: the bundle folder '" + temp.Path("game.txt/Data") + "' cannot be opened: Not a directory\n"},
        {temp.Path("game.txt"), "oxlen-player: the bundle '" + temp.Path("game.txt") + "' is not a folder\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bundle);
        const PlayerRun run = RunPlayerOn(temp, c.bundle);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(run.output, "");
    }
}

TEST(PlayerBundle, ABadHostOptionIsRefusedAndNothingStarts)
{
    TemporaryDirectory temp;
    const struct
    {
        const char* options;
        const char* error;
    } cases[] = {
        {"--rendering-api 3", "oxlen-player: --rendering-api needs -1 (batch mode) or 4 (Metal)\n"},
        {"--rendering-api", "oxlen-player: --rendering-api needs -1 (batch mode) or 4 (Metal)\n"},
        {"--callouts some", "oxlen-player: --callouts needs all or called\n"},
        {"--home", "oxlen-player: --home needs a folder\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        const PlayerRun run = RunPlayerOn(temp, TestEmptyGameBundle(), c.options);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(run.output.find("Initialize engine version"), std::string::npos) << run.output;
    }
}

TEST(PlayerBundle, AFolderWithoutGlobalManagersIsRefused)
{
    TemporaryDirectory temp;
    std::filesystem::create_directories(temp.Path("bundle/Data/Managed"));
    const PlayerRun run = RunPlayerOn(temp, temp.Path("bundle"));
    EXPECT_EQ(run.exitStatus, 1) << run.errors;
    EXPECT_NE(run.output.find("no boot config - using default values"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("No GlobalGameManagers file was found at " + temp.Path("bundle/Data") +
                              ", quitting player!\n   engine initialization failed\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("NATRUN initialization failed"), std::string::npos) << run.output;
}

TEST(PlayerBundle, AGameWithoutScenesStartsRunsAndStops)
{
    TemporaryDirectory temp;
    const PlayerRun run = RunPlayerOn(temp, TestEmptyGameBundle());
    EXPECT_EQ(run.exitStatus, 0) << run.errors << run.output;
    EXPECT_NE(run.output.find("Initialize engine version: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Loaded scene"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Quit after 1 frames, game time "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Objects left after clean-up: 0\n"), std::string::npos) << run.output;
}

// The Spinner sample, built beside the player.
std::string SpinnerSampleBundle()
{
    const std::filesystem::path player = TestPlayerPath();
    return (player.parent_path().parent_path().parent_path() / "Samples/Spinner").string();
}

// The output up to the memory report, whose figures vary, with the unload time masked.
std::string ComparableRun(const std::string& output)
{
    return std::regex_replace(output.substr(0, output.find("Memory by label")), std::regex("UnloadTime: [0-9.]+ ms"),
                              "UnloadTime: <ms> ms");
}

// A host that installs only the call-outs the library calls runs the sample as one that installs
// them all, and the library calls none that the player does not expect.
TEST(PlayerBundle, TheSampleRunsAlikeOnTheCalledCalloutsAloneAndCallsNoneUnexpected)
{
    TemporaryDirectory temp;
    const std::string options = "--frames 120 --frame-time 0.0166667 --report-every 30 --callouts ";
    const PlayerRun all = RunPlayerOn(temp, SpinnerSampleBundle(), options + "all");
    const PlayerRun called = RunPlayerOn(temp, SpinnerSampleBundle(), options + "called");
    for (const PlayerRun* run : {&all, &called})
    {
        EXPECT_EQ(run->exitStatus, 0) << run->errors << run->output;
        EXPECT_NE(run->output.find("Spinner: Update "), std::string::npos) << run->output;
        for (const char* text : {"unexpected call-out", "is not installed"})
        {
            EXPECT_EQ(run->errors.find(text), std::string::npos) << run->errors;
            EXPECT_EQ(run->output.find(text), std::string::npos) << run->output;
        }
    }
    EXPECT_EQ(ComparableRun(called.output), ComparableRun(all.output));
}

TEST(PlayerBundle, TheRunsTemporaryHomeIsGoneAfterItAndAGivenHomeStays)
{
    TemporaryDirectory temp;
    std::filesystem::create_directory(temp.Path("tmp"));
    const std::string environment = "TMPDIR='" + temp.Path("tmp") + "'";
    for (const std::string options : {std::string(), "--home '" + temp.Path("home") + "'"})
    {
        SCOPED_TRACE(options);
        const PlayerRun run = RunPlayerOn(temp, TestEmptyGameBundle(), options, environment);
        EXPECT_EQ(run.exitStatus, 0) << run.errors << run.output;
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path("tmp")));
    }
    for (const char* folder : {"home/Documents", "home/Library/Caches"})
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path(folder))) << folder;
}

} // namespace
