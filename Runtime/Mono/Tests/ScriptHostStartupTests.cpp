#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The global managers file as start-up reads it: the script manager listing one script asset of
// "ScriptTests.dll", which lives in the same file.
std::string HostScriptManagersText()
{
    return "object 10 MonoScript\n"
           "  m_Name: \"HostUpdating\"\n"
           "  m_ExecutionOrder: 0\n"
           "  m_PropertiesHash: 00000000000000000000000000000000\n"
           "  m_ClassName: \"HostUpdating\"\n"
           "  m_Namespace: \"ScriptTests\"\n"
           "  m_AssemblyName: \"ScriptTests.dll\"\n"
           "object 6 MonoManager\n"
           "  m_ScriptHashes: []\n"
           "  m_RuntimeClassHashes: []\n"
           "  m_Scripts: [{file: 0, id: 10}]\n";
}

std::string TakeProbeRecord()
{
    ScriptingInvocation invocation(scripting_class_get_method_from_name(
        OptionalType("ScriptTests.dll", "ScriptTests", "Probe"), "TakeRecord", -1));
    ScriptingExceptionPtr exception;
    return scripting_cpp_string_for(invocation.Invoke<ScriptingStringPtr>(&exception)).c_str();
}

using ScriptHostStartupTest = ScriptFileTest;

TEST_F(ScriptHostStartupTest, AHostGivenTheClassOfAScriptReadAtStartUpTakesTheScriptAndRunsItsConstructor)
{
    const std::string path = WriteDataFile("globalgamemanagers", HostScriptManagersText());
    const std::string assets = temp.Path("globalgamemanagers.assets");
    {
        LogCapture log;
        log.Expect(LogType_Error, "Error loading the file '" + assets + "'. File does not exist.");
        PlayerLoadGlobalManagers(path.c_str(), assets.c_str(), 1u << ManagerContext::kMonoManager);
    }
    ASSERT_NE(GetMonoManagerPtr(), nullptr);
    ScriptingClassPtr klass = OptionalType("ScriptTests.dll", "ScriptTests", "HostUpdating");
    MonoScript* script = GetMonoManagerPtr()->GetMonoScriptManager().FindRuntimeScript(klass);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetInstanceID(), FileObjectID(path, 10));

    TakeProbeRecord();
    DuviZaderadir* host = Make<DuviZaderadir>();
    host->SetClass(klass, ScriptingObjectPtr());
    EXPECT_EQ(TakeProbeRecord(), "constructed HostUpdating");
    EXPECT_EQ(host->GetScript(), script->GetInstanceID());
    EXPECT_EQ(host->GetClass(), klass);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(host->GetManagedInstance()), host);
}
} // namespace
