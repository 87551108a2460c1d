#include <string>

#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/AIScriptingClasses.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/AssetBundleScriptingClasses.h"
#include "Runtime/Scripting/AudioScriptingClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/DirectorScriptingClasses.h"
#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"
#include "Runtime/Scripting/InputScriptingClasses.h"
#include "Runtime/Scripting/OxlenAnalyticsScriptingClasses.h"
#include "Runtime/Scripting/OxlenWebRequestScriptingClasses.h"
#include "Runtime/Scripting/ParticleSystemScriptingClasses.h"
#include "Runtime/Scripting/Physics2DScriptingClasses.h"
#include "Runtime/Scripting/PhysicsScriptingClasses.h"
#include "Runtime/Scripting/SubsystemsScriptingClasses.h"
#include "Runtime/Scripting/TerrainScriptingClasses.h"
#include "Runtime/Scripting/TextRenderingScriptingClasses.h"
#include "Runtime/Scripting/TilemapScriptingClasses.h"
#include "Runtime/Scripting/UIElementsScriptingClasses.h"
#include "Runtime/Scripting/UIScriptingClasses.h"
#include "Runtime/Scripting/VFXScriptingClasses.h"
#include "Runtime/Scripting/VRScriptingClasses.h"
#include "Runtime/Scripting/VideoScriptingClasses.h"
#include "Runtime/Scripting/XRScriptingClasses.h"

namespace
{
using ModuleScriptingClassesTest = ScriptTestsTest;

struct ModuleTable
{
    const char* module;
    void* (*get)();
    size_t size;
};

#define OXLEN_MODULE_TABLE(Module)                                                                                     \
    ModuleTable                                                                                                        \
    {                                                                                                                  \
#Module, [] { return static_cast<void*>(Get##Module##ScriptingClassesPtr()); },                                \
                                                                                     sizeof(Module##ScriptingClasses)  \
    }

const ModuleTable kModuleTables[] = {
    OXLEN_MODULE_TABLE(Core),
    OXLEN_MODULE_TABLE(AI),
    OXLEN_MODULE_TABLE(Animation),
    OXLEN_MODULE_TABLE(AssetBundle),
    OXLEN_MODULE_TABLE(Audio),
    OXLEN_MODULE_TABLE(Director),
    OXLEN_MODULE_TABLE(GameCenter),
    OXLEN_MODULE_TABLE(IMGUI),
    OXLEN_MODULE_TABLE(Input),
    OXLEN_MODULE_TABLE(InputLegacy),
    OXLEN_MODULE_TABLE(OxlenAnalytics),
    OXLEN_MODULE_TABLE(OxlenWebRequest),
    OXLEN_MODULE_TABLE(ParticleSystem),
    OXLEN_MODULE_TABLE(Physics),
    OXLEN_MODULE_TABLE(Physics2D),
    OXLEN_MODULE_TABLE(Subsystems),
    OXLEN_MODULE_TABLE(Terrain),
    OXLEN_MODULE_TABLE(TextRendering),
    OXLEN_MODULE_TABLE(Tilemap),
    OXLEN_MODULE_TABLE(UI),
    OXLEN_MODULE_TABLE(UIElements),
    OXLEN_MODULE_TABLE(VFX),
    OXLEN_MODULE_TABLE(Video),
    OXLEN_MODULE_TABLE(VR),
    OXLEN_MODULE_TABLE(XR),
};
#undef OXLEN_MODULE_TABLE

TEST_F(ModuleScriptingClassesTest, EveryRowOfEveryTableIsFoundAtBootAndAtEveryRebuild)
{
    for (const LogCapture::Entry& entry : startupLog)
        EXPECT_EQ(entry.text.find("Unable to find"), std::string::npos) << entry.text;
    LogCapture log;
    for (const ModuleTable& table : kModuleTables)
        table.get();
    manager->RebuildCommonScriptingClasses();
    EXPECT_TRUE(log.Entries().empty());
    // The stand-in has every class and method of the managed surface, optional ones included.
    for (const ModuleTable& table : kModuleTables)
    {
        const void* const* rows = static_cast<const void* const*>(table.get());
        for (size_t i = 0; i < table.size / sizeof(void*); ++i)
            EXPECT_NE(rows[i], nullptr) << table.module << " row " << i;
    }
}

TEST_F(ModuleScriptingClassesTest, ASecondGetterLooksNothingUpAndARebuildRefillsTheTable)
{
    AIScriptingClasses* table = GetAIScriptingClassesPtr();
    const ScriptingMethodPtr found = table->navMeshInternal_CallOnNavMeshPreUpdate;
    ASSERT_NE(found, nullptr);
    table->navMeshInternal_CallOnNavMeshPreUpdate = nullptr;
    EXPECT_EQ(GetAIScriptingClassesPtr(), table);
    EXPECT_EQ(GetAIScriptingClassesPtr()->navMeshInternal_CallOnNavMeshPreUpdate, nullptr);
    EXPECT_EQ(&GetAIScriptingClasses(), table);

    manager->RebuildCommonScriptingClasses();
    EXPECT_EQ(GetAIScriptingClassesPtr()->navMeshInternal_CallOnNavMeshPreUpdate, found);
}

TEST_F(ModuleScriptingClassesTest, NestedRowsAreFoundThroughTheirOuterClasses)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ASSERT_NE(core.earlyUpdateUpdatePreloading, nullptr);
    EXPECT_STREQ(scripting_class_get_name(core.earlyUpdateUpdatePreloading), "UpdatePreloading");
    EXPECT_EQ(scripting_class_get_declaring_type(core.earlyUpdateUpdatePreloading), core.earlyUpdate);
    EXPECT_STREQ(scripting_class_get_namespace(core.earlyUpdate), "OxlenEngine.PlayerLoop");
}

// The full name of a class as the data file writes it: "Namespace.Outer/Inner".
std::string FullClassName(ScriptingClassPtr klass)
{
    std::string path = scripting_class_get_name(klass);
    while (ScriptingClassPtr outer = scripting_class_get_declaring_type(klass))
    {
        path = std::string(scripting_class_get_name(outer)) + "/" + path;
        klass = outer;
    }
    return std::string(scripting_class_get_namespace(klass)) + "." + path;
}

// Rows spelt here by hand, independently of the data file and of the member names the generator
// derives: a name mistaken on both sides resolves to another class or to nothing.
struct HandWrittenRow
{
    const char* assembly;
    const char* className;
    const char* method;
    const void* (*handle)();
};

const HandWrittenRow kHandWrittenRows[] = {
    {"OxlenEngine.AudioModule.dll", "OxlenEngine.AudioSettings/Mobile", "InvokeOnMuteStateChanged",
     [] { return static_cast<const void*>(GetAudioScriptingClasses().audioSettingsMobileInvokeOnMuteStateChanged); }},
    {"OxlenEngine.CoreModule.dll", "OxlenEngine.PlayerLoop.EarlyUpdate/UpdatePreloading", nullptr,
     [] { return static_cast<const void*>(GetCoreScriptingClasses().earlyUpdateUpdatePreloading); }},
    {"OxlenEngine.CoreModule.dll", "OxlenEngine.Object", nullptr,
     [] { return static_cast<const void*>(GetCoreScriptingClasses().object); }},
    {"OxlenEngine.CoreModule.dll", "OxlenEngine.Debug", "CallOverridenDebugHandler",
     [] { return static_cast<const void*>(GetCoreScriptingClasses().debugCallOverridenDebugHandler); }},
    {"OxlenEngine.CoreModule.dll", "OxlenEngine.OxlenSynchronizationContext", "InitializeSynchronizationContext",
     []
     {
         return static_cast<const void*>(
             GetCoreScriptingClasses().oxlenSynchronizationContextInitializeSynchronizationContext);
     }},
    {"OxlenEngine.CoreModule.dll", "Oxlen.Profiling.Memory.MemoryProfiler", "PrepareMetadata",
     [] { return static_cast<const void*>(GetCoreScriptingClasses().memoryProfilerPrepareMetadata); }},
    {"OxlenEngine.AnimationModule.dll", "OxlenEngine.StateMachineBehaviour", nullptr,
     [] { return static_cast<const void*>(GetAnimationScriptingClasses().stateMachineBehaviour); }},
    {"OxlenEngine.AnimationModule.dll", "OxlenEngine.SharedBetweenAnimatorsAttribute", nullptr,
     [] { return static_cast<const void*>(GetAnimationScriptingClasses().sharedBetweenAnimatorsAttribute); }},
    {"OxlenEngine.Physics2DModule.dll", "OxlenEngine.Collision2D", nullptr,
     [] { return static_cast<const void*>(GetPhysics2DScriptingClasses().collision2D); }},
    {"OxlenEngine.XRModule.dll", "OxlenEngine.XR.Bone", nullptr,
     [] { return static_cast<const void*>(GetXRScriptingClasses().bone); }},
    {"OxlenEngine.IMGUIModule.dll", "OxlenEngine.GUIUtility", "BeginGUI",
     [] { return static_cast<const void*>(GetIMGUIScriptingClassesPtr()->guiUtilityBeginGUI); }},
    {"OxlenEngine.InputModule.dll", "OxlenEngineInternal.Input.NativeInputSystem", "NotifyUpdate",
     [] { return static_cast<const void*>(GetInputScriptingClassesPtr()->nativeInputSystemNotifyUpdate); }},
};

TEST_F(ModuleScriptingClassesTest, HandWrittenRowsResolveThroughTheGeneratedGetters)
{
    for (const HandWrittenRow& row : kHandWrittenRows)
    {
        SCOPED_TRACE(std::string(row.className) + (row.method != nullptr ? std::string(".") + row.method : ""));
        const void* handle = row.handle();
        ASSERT_NE(handle, nullptr);
        ScriptingClassPtr klass = static_cast<ScriptingClassPtr>(const_cast<void*>(handle));
        if (row.method != nullptr)
        {
            ScriptingMethodPtr method = static_cast<ScriptingMethodPtr>(const_cast<void*>(handle));
            EXPECT_STREQ(scripting_method_get_name(method), row.method);
            klass = scripting_method_get_class(method);
        }
        EXPECT_EQ(FullClassName(klass), row.className);
        const std::string name = row.className;
        const size_t dot = name.rfind('.', name.find('/'));
        EXPECT_EQ(klass, OptionalType(row.assembly, name.substr(0, dot).c_str(), name.substr(dot + 1).c_str()));
    }
}
} // namespace
