#include <string>

#include <gtest/gtest.h>

#include "Runtime/Scripting/StackTracePostprocess.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
class StackTracePostprocess : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void SetUp() override { m_Previous = GetFileSystem().SetCurrentDirectory("/proj"); }
    void TearDown() override { GetFileSystem().SetCurrentDirectory(m_Previous); }

    static std::string Clean(const char* raw)
    {
        core::string out;
        PostprocessStacktrace(raw, out);
        return std::string(out.c_str(), out.size());
    }

private:
    core::string m_Previous;
};

TEST_F(StackTracePostprocess, KeepsUserFramesRelativeAndTheLastEngineFrameWithoutItsPosition)
{
    const struct
    {
        const char* raw;
        const char* cleaned;
    } cases[] = {
        {"OxlenEngine.Debug:Log(Object)\nOxlenEngine.Logger:Log(Object) (at /proj/Runtime/Logger.cs:5)\n"
         "Game:Update() (at /proj/Assets/Game.cs:12)",
         "OxlenEngine.Logger:Log(Object)\nGame:Update() (at Assets/Game.cs:12)\n"},
        {"at Game.Update () [0x00012] in /proj/Assets/Game.cs:10", "Game.Update () (at Assets/Game.cs:10)\n"},
        {"  at Game.Update () [0x00000] in <filename unknown>:0\n", "Game.Update ()\n"},
        {"Game:Start () (at \\proj\\Assets\\Game.cs:3)", "Game:Start () (at Assets/Game.cs:3)\n"},
        {"OxlenEditor.EditorGUIUtility:RenderGameViewCameras()\nGame:Update()", ""},
        {"in (unmanaged) 0x1234\n(wrapper managed-to-native) Game:Native()\n[0x1234]\nGame:Update()\n",
         "Game:Update()\n"},
        {"  \t\r\n\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Clean(c.raw), c.cleaned);
    }
}

TEST_F(StackTracePostprocess, ANullTraceLeavesTheOutputAlone)
{
    core::string out("unchanged");
    PostprocessStacktrace(nullptr, out);
    EXPECT_STREQ(out.c_str(), "unchanged");
}

TEST_F(StackTracePostprocess, SystemLinesBeginWithAnEngineOrSystemNamespace)
{
    for (const char* line :
         {"OxlenEngine.", "OxlenEditor.Foo:Bar()", "System.String:Concat()", "OxlenScript.Lang.X", "Boo.Lang.Runtime"})
        EXPECT_TRUE(IsSystemStacktraceType(line)) << line;
    for (const char* line : {"Game:Update()", " System.String", "OxlenEngineX.Foo", "Systems.Y"})
        EXPECT_FALSE(IsSystemStacktraceType(line)) << line;
}
} // namespace
