#include <string>
#include <thread>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingStackTraces.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
struct ExtractedTrace
{
    LinePathResult result;
    std::string stripped;
    std::string full;
};

ExtractedTrace ExtractWithMode(int32_t mode)
{
    ExtractedTrace extracted;
    core::string stripped;
    core::string full;
    int32_t line = 7;
    int32_t column = 0;
    extracted.result = ExtractStacktrace("message", stripped, full, "Assets/Player.cs", &line, &column, mode, 0, false);
    extracted.stripped = stripped.c_str();
    extracted.full = full.c_str();
    return extracted;
}

ExtractedTrace s_FromScript;
ExtractedTrace s_FromHeapWalk;

NatrunObject* LogFromScript(const NatrunMethod*, void*, void** arguments)
{
    s_FromScript = ExtractWithMode(*static_cast<int32_t*>(arguments[0]));
    return nullptr;
}

void ExtractDuringHeapWalk(const NatrunHeapChunk*, void* done)
{
    if (*static_cast<bool*>(done))
        return;
    *static_cast<bool*>(done) = true;
    s_FromHeapWalk = ExtractWithMode(0);
}

NatrunObject* LogDuringHeapWalk(const NatrunMethod*, void*, void**)
{
    bool done = false;
    scripting_gc_heap_foreach(ExtractDuringHeapWalk, &done);
    return nullptr;
}

// The trace comes from the engine assembly's StackTraceUtility, found through the manager.
class ScriptingStackTraces : public ScriptingManagerTest
{
protected:
    ScriptingMethodPtr AddStaticMethod(const char* name, NatrunMethodBody body, int parameterCount)
    {
        NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Player", nullptr, kNatrunTypeAttributePublic);
        const NatrunType* parameters[] = {CorlibType("Int32")};
        return natrunbuild_class_add_method(klass, name, body,
                                            kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, nullptr,
                                            parameterCount, parameters, nullptr);
    }
};

TEST_F(ScriptingStackTraces, AMessageFromScriptCodeGetsTheScriptsTraceAndPosition)
{
    ScriptingMethodPtr update = AddStaticMethod("Update", LogFromScript, 1);
    const struct
    {
        int32_t mode;
        std::string full;
    } cases[] = {
        {0, "Game.Player:Update(Int32)\n\n[Assets/Player.cs line 7]"},
        {0x4000, "Game.Player:Update(Int32)\n"},
    };
    for (const auto& c : cases)
    {
        int32_t mode = c.mode;
        void* arguments[] = {&mode};
        NatrunException* exception = nullptr;
        NatrunBinding::natrun_runtime_invoke(update, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_TRUE(s_FromScript.result.set);
        EXPECT_EQ(s_FromScript.result.line, 7);
        EXPECT_STREQ(s_FromScript.result.path.c_str(), "Assets/Player.cs");
        EXPECT_EQ(s_FromScript.full, c.full);
        EXPECT_EQ(s_FromScript.stripped.find("Game.Player:Update(Int32)\n"), 0u) << s_FromScript.stripped;
    }
}

TEST_F(ScriptingStackTraces, NoTraceIsTakenWhereManagedCodeMustNotRun)
{
    // Asked for none, on a thread the runtime does not know, and under the collector's lock.
    EXPECT_FALSE(ExtractWithMode(0x40000).result.set);
    ExtractedTrace unattached;
    std::thread([&] { unattached = ExtractWithMode(0); }).join();
    EXPECT_FALSE(unattached.result.set);
    EXPECT_EQ(unattached.full, "");
    ScriptingMethodPtr walk = AddStaticMethod("Walk", LogDuringHeapWalk, 0);
    NatrunException* exception = nullptr;
    NatrunBinding::natrun_runtime_invoke(walk, nullptr, nullptr, &exception);
    EXPECT_FALSE(s_FromHeapWalk.result.set);
    EXPECT_EQ(s_FromHeapWalk.full, "");
    EXPECT_FALSE(scripting_gc_lock_held_by_current_thread());
}
} // namespace
