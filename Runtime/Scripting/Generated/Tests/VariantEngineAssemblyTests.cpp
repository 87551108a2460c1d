#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/IMGUIModuleProxies.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
constexpr const char* kMissingStep =
    "Unable to find type [OxlenEngine.CoreModule.dll]OxlenEngine.PlayerLoop.EarlyUpdate/UpdatePreloading";
constexpr const char* kMissingQuit =
    "Unable to find method Internal_ApplicationQuit in [OxlenEngine.CoreModule.dll]OxlenEngine.Application";
constexpr const char* kMissingGUIChange =
    "Unable to find method MarkGUIChanged in [OxlenEngine.IMGUIModule.dll]OxlenEngine.GUIUtility";

std::vector<std::string> LookupFailures(const std::vector<LogCapture::Entry>& entries)
{
    std::vector<std::string> failures;
    for (const LogCapture::Entry& entry : entries)
    {
        if (entry.text.find("Unable to find") != std::string::npos)
            failures.push_back(entry.text.substr(0, entry.text.find('\n')));
    }
    return failures;
}

// The source files of the lookup failures, as the log callbacks see them.
std::vector<std::string> g_LookupFailureFiles;

void RecordLookupFailureFile(const DebugStringToFileData& data, LogType, bool)
{
    if (std::string(data.message).find("Unable to find") != std::string::npos)
        g_LookupFailureFiles.push_back(data.file);
}

// The runtime restarted on the variant data folder (Tests/Fixtures/VariantEngineAssembly.cpp) and
// a managed-code manager woken up from it; afterwards the runtime stops, so that the next test
// starts it on its usual folder.
class VariantEngineAssemblyTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        FileSystem::Start();
        // Beside the usual data folder of the tests: ScriptTestData/Variant/Managed.
        const core::string folder = NatrunTestDataFolder() + "/../Variant/Managed";
        ASSERT_TRUE(IsNatrunBound() || LoadNatrun(core::string()));
        if (NatrunBinding::natrun_domain_get() != nullptr)
            CleanupNatrun();
        const char* arguments[] = {""};
        ASSERT_TRUE(InitializeNatrunFromMain(core::string(), folder, 1, arguments, false));
        g_LookupFailureFiles.clear();
        GlobalCallbacks::Get().logCallback.Register(RecordLookupFailureFile);
        LogCapture log;
        log.Expect(LogType_Error, kMissingStep);
        log.Expect(LogType_Error, kMissingQuit);
        ASSERT_TRUE(LoadScriptingAssemblies(folder));
        manager = Make<MonoManager>();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        startupLog = log.Entries();
    }

    void TearDown() override
    {
        GlobalCallbacks::Get().logCallback.Unregister(RecordLookupFailureFile);
        CoreClassesTest::TearDown();
        FileSystem::Shutdown();
        CleanupNatrun();
    }

    MonoManager* manager = nullptr;
    std::vector<LogCapture::Entry> startupLog;
};

TEST_F(VariantEngineAssemblyTest, BootLogsExactlyTheRowsTheVariantLacks)
{
    // The core table is filled at its first use, while the assemblies load, and again by the rebuild
    // of the common classes that follows.
    EXPECT_EQ(LookupFailures(startupLog),
              (std::vector<std::string>{kMissingQuit, kMissingStep, kMissingQuit, kMissingStep}));
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.earlyUpdateUpdatePreloading, nullptr);
    EXPECT_EQ(core.applicationInternal_ApplicationQuit, nullptr);
    EXPECT_NE(core.earlyUpdate, nullptr);
    // The source named is the registry's, not the table's.
    EXPECT_EQ(g_LookupFailureFiles, std::vector<std::string>(4, "./Runtime/Scripting/CommonScriptingClasses"));
}

TEST_F(VariantEngineAssemblyTest, EveryRebuildLogsEachFailedRowOnceAndRefillsOnlyTheTablesInUse)
{
    LogCapture log;
    log.Expect(LogType_Error, kMissingStep);
    log.Expect(LogType_Error, kMissingQuit);
    log.Expect(LogType_Error, kMissingGUIChange);
    manager->RebuildCommonScriptingClasses();
    EXPECT_EQ(LookupFailures(log.Entries()), (std::vector<std::string>{kMissingQuit, kMissingStep}));
    log.Clear();
    // The first use fills the IMGUI table; from then on every rebuild refills it too.
    EXPECT_EQ(GetIMGUIScriptingClassesPtr()->guiUtilityMarkGUIChanged, nullptr);
    EXPECT_NE(GetIMGUIScriptingClassesPtr()->guiUtilityBeginGUI, nullptr);
    EXPECT_EQ(LookupFailures(log.Entries()), (std::vector<std::string>{kMissingGUIChange}));
    log.Clear();
    manager->RebuildCommonScriptingClasses();
    EXPECT_EQ(LookupFailures(log.Entries()), (std::vector<std::string>{kMissingQuit, kMissingStep, kMissingGUIChange}));
}

TEST_F(VariantEngineAssemblyTest, AProxyFieldTheVariantLacksStaysUnfound)
{
    namespace Engine = Scripting::OxlenEngine;
    ASSERT_NE(Engine::GUIContentProxy::s_ScriptingClass, nullptr);
    EXPECT_GE(Engine::GUIContentProxy::s_AccessInfo_Text.offset, 16);
    EXPECT_GE(Engine::GUIContentProxy::s_AccessInfo_Tooltip.offset, 16);
    EXPECT_EQ(Engine::GUIContentProxy::s_AccessInfo_Image.offset, -1);
    EXPECT_EQ(Engine::GUIContentProxy::s_AccessInfo_Image.field, nullptr);
}
} // namespace
