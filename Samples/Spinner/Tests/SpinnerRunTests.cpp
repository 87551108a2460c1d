// The player run on the Spinner sample as ./run.sh runs it, compared with its golden text; the
// sample regenerated from edited text, which the run must follow; a script's quit code as the
// player's exit status; a data folder without global managers; the sample packed into its archive.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// The options ./run.sh passes without arguments of its own.
const char kRunOptions[] = "--frames 120 --frame-time 0.0166667 --report-every 30";

struct SpinnerRun
{
    int exitStatus;
    std::string output;
};

// The generated sample's bundle: the data folder holds the assemblies' folder.
std::string SpinnerBundle()
{
    return std::filesystem::path(std::string(NatrunTestDataFolder())).parent_path().parent_path().string();
}

// This build's player: the samples' folder and the host's lie side by side in the build tree.
std::string PlayerPath()
{
    return std::filesystem::path(SpinnerBundle()).parent_path().parent_path().string() +
           "/Platform/Host/oxlen-player";
}

SpinnerRun RunPlayer(const TemporaryDirectory& temp, const std::string& bundle, const std::string& options)
{
    const std::string output = temp.Path("stdout.txt");
    const std::string command = PlayerPath() + " --bundle '" + bundle + "' " + options + " > '" + output + "'";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadRawFile(output)};
}

// The lines up to the memory report, whose figures depend on the build; times in milliseconds and
// the bundle's folder masked.
std::string Comparable(const std::string& output, const std::string& bundle)
{
    std::string text = output.substr(0, output.find("Memory by label"));
    for (size_t at = text.find(bundle); at != std::string::npos; at = text.find(bundle, at))
        text.replace(at, bundle.size(), "<bundle>");
    return std::regex_replace(text, std::regex("UnloadTime: [0-9.]+ ms"), "UnloadTime: <ms> ms");
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
    {
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class SpinnerRunTest : public ScriptFileTest
{
protected:
    // A copy of the sample whose scene comes from `levelText`; the rest is the generated sample's.
    std::string BundleWithLevel(const std::string& levelText)
    {
        const std::string bundle = temp.Path("bundle");
        std::filesystem::create_directories(bundle);
        std::filesystem::copy(SpinnerBundle() + "/Data", bundle + "/Data", std::filesystem::copy_options::recursive);
        const std::string level = WriteDataFile("level0", levelText);
        std::filesystem::copy_file(level, bundle + "/Data/level0", std::filesystem::copy_options::overwrite_existing);
        return bundle;
    }
    static std::string SampleLevelText() { return ReadRawFile(SpinnerBundle() + "/Text/level0.txt"); }
};

TEST_F(SpinnerRunTest, TheSampleRunsAsItsGoldenTextSays)
{
    const SpinnerRun run = RunPlayer(temp, SpinnerBundle(), kRunOptions);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(Comparable(run.output, SpinnerBundle()), ReadRawFile(SpinnerBundle() + "/Tests/Spinner.golden.txt"));
    EXPECT_EQ(LinesStartingWith(run.output, "Spinner: Update ").size(), 120u);
}

// Speed 45, the sun renamed, a fourth object: the run shows the new tree and values, and the arm's
// rotation as its transform keeps it is the speed times the game time that passed.
TEST_F(SpinnerRunTest, TheSampleRegeneratedFromEditedTextRunsTheEdits)
{
    std::string text = SampleLevelText();
    text = std::regex_replace(text, std::regex("\\{float: 90\\}"), "{float: 45}");
    text = std::regex_replace(text, std::regex("m_Name: \"Sun\""), "m_Name: \"Moon\"");
    text += "\nobject 8 GameObject\n  m_Component: [{component: {file: 0, id: 9}}]\n  m_Layer: 0\n"
            "  m_Name: \"Comet\"\n  m_Tag: 0\n  m_IsActive: true\n\n"
            "object 9 Transform\n  m_GameObject: {file: 0, id: 8}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n"
            "  m_LocalPosition: {x: 5, y: 0, z: 5}\n  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: []\n"
            "  m_Father: {file: 0, id: 0}\n";
    const SpinnerRun run = RunPlayer(temp, BundleWithLevel(text), "--frames 7 --frame-time 0.0166667 --report-every 1");
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Loaded scene 'Assets/Scenes/Main.oxlen' (build index 0): 4 game objects, 3 roots\n"
                              "  Spinner [Transform, Sample.Spinner]\n    Arm [Transform]\n  Moon [Transform]\n"
                              "  Comet [Transform]\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Spinner: Awake speed=45 arm=Arm quitAtFrame=0 quitCode=0\n"), std::string::npos);
    const std::vector<std::string> updates = LinesStartingWith(run.output, "Spinner: Update ");
    ASSERT_EQ(updates.size(), 7u) << run.output;

    double summedDeltas = 0.0;
    for (const std::string& line : LinesStartingWith(run.output, "Frame "))
        summedDeltas += std::stod(line.substr(line.find("delta ") + 6));
    std::smatch rotation;
    ASSERT_TRUE(std::regex_search(updates.back(), rotation, std::regex("rotation=([0-9.]+)"))) << updates.back();
    EXPECT_NEAR(std::stod(rotation[1]), 45.0 * summedDeltas, 1e-3);
    EXPECT_NE(run.output.find("Quit after 7 frames, game time 0.117 s, exit code 0\n"), std::string::npos);
}

// The sample regenerated with quitAtFrame 30 and quitCode 3: its Update asks to quit at frame 30, the
// player stops after that frame, and the code survives the player's own quit as its exit status.
TEST_F(SpinnerRunTest, AScriptsQuitCodeIsThePlayersExitStatus)
{
    const std::string text =
        std::regex_replace(SampleLevelText(), std::regex("\\{int: 0\\}, \\{int: 0\\}"), "{int: 30}, {int: 3}");
    const SpinnerRun run = RunPlayer(temp, BundleWithLevel(text), "--frames 60 --frame-time 0.0166667");
    EXPECT_EQ(run.exitStatus, 3) << run.output;
    EXPECT_NE(run.output.find("Spinner: Awake speed=90 arm=Arm quitAtFrame=30 quitCode=3\n"), std::string::npos);
    const std::vector<std::string> updates = LinesStartingWith(run.output, "Spinner: Update ");
    ASSERT_EQ(updates.size(), 30u) << run.output;
    EXPECT_EQ(updates.back().rfind("Spinner: Update frame=30 ", 0), 0u) << updates.back();
    EXPECT_NE(run.output.find("Spinner: OnApplicationQuit\n"), std::string::npos);
    EXPECT_NE(run.output.find("Quit after 30 frames, game time 0.500 s, exit code 3\n"), std::string::npos)
        << run.output;
}

TEST_F(SpinnerRunTest, ADataFolderWithoutGlobalManagersStopsTheStart)
{
    const std::string minimal = std::filesystem::path(SpinnerBundle()).parent_path().string() + "/Minimal";
    const SpinnerRun run = RunPlayer(temp, minimal, "");
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("No GlobalGameManagers file was found at " + minimal +
                              "/Data, quitting player!\n   engine initialization failed\n"),
              std::string::npos)
        << run.output;
}

// The serialized files and the assembly list only in the data folder's archive: nothing reads the
// folder before the archive is mounted. The boot configuration and the script library stay loose:
// the host reads the one before the engine starts, the system loader opens the other.
TEST_F(SpinnerRunTest, TheSamplePackedIntoItsArchiveRunsTheSame)
{
    const std::string bundle = temp.Path("packed");
    std::filesystem::create_directories(bundle + "/Data/Managed");
    std::vector<TestFile> files;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets",
                             "Managed/ScriptingAssemblies.json"})
    {
        const std::string bytes = ReadRawFile(SpinnerBundle() + "/Data/" + name);
        files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    const std::vector<uint8_t> archive = MakeTestArchive(files, TestBlockKind::Raw, 4096).Serialize();
    WriteBinaryFile(bundle + "/Data/data.oxlen3d", archive);
    for (const char* name : {"boot.config", "Managed/Game.dll"})
        std::filesystem::copy_file(SpinnerBundle() + "/Data/" + name, bundle + "/Data/" + name);

    const SpinnerRun packed = RunPlayer(temp, bundle, kRunOptions);
    const SpinnerRun loose = RunPlayer(temp, SpinnerBundle(), kRunOptions);
    EXPECT_EQ(packed.exitStatus, 0) << packed.output;
    const std::string mountLine = "Loading player data from " + bundle + "/Data/data.oxlen3d\n";
    ASSERT_NE(packed.output.find(mountLine), std::string::npos) << packed.output;
    std::string withoutMount = packed.output;
    withoutMount.erase(withoutMount.find(mountLine), mountLine.size());
    EXPECT_EQ(Comparable(withoutMount, bundle), Comparable(loose.output, SpinnerBundle()));
}
} // namespace
