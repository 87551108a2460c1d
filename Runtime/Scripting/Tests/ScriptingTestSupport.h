#pragma once
// Shared by the tests of the managed side as a whole: the engine's classes, the running runtime and
// a managed-code manager woken up from the test data folder, whose assembly list names the two
// engine assemblies, "Game.dll" (Tests/Fixtures/GameAssembly.cpp) and one that does not exist.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// "Namespace.Class: message" of a managed exception; empty for none.
inline std::string DescribeManagedException(NatrunException* exception)
{
    if (exception == nullptr)
        return std::string();
    char text[8192];
    NatrunBinding::natrun_format_exception(exception, text, sizeof(text));
    return text;
}
inline std::string DescribeManagedException(const ScriptingExceptionPtr& exception)
{
    return DescribeManagedException(exception.GetException());
}

class ScriptingManagerTest : public CoreClassesTest, protected NatrunTestClasses
{
protected:
    // Positions of the fixture's assembly list.
    static constexpr int kEngineAssembly = 0;
    static constexpr int kCoreModuleAssembly = 1;
    static constexpr int kGameAssembly = 2;
    static constexpr int kMissingAssembly = 3;

    void SetUp() override
    {
        CoreClassesTest::SetUp();
        FileSystem::Start();
        ASSERT_TRUE(EnsureNatrunRunning());
        LogCapture log;
        ASSERT_TRUE(LoadScriptingAssemblies(NatrunTestDataFolder()));
        manager = Make<MonoManager>();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        startupLog = log.Entries();
    }

    void TearDown() override
    {
        CoreClassesTest::TearDown();
        FileSystem::Shutdown();
    }

    static ScriptingClassPtr GameClass(const char* name)
    {
        return scripting_class_from_fullname("Game.dll", "Game", name);
    }
    static ScriptingClassPtr CoreClass(const char* name)
    {
        return scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", name);
    }
    static ScriptingMethodPtr GameMethod(const char* className, const char* name)
    {
        return scripting_class_get_method_from_name(GameClass(className), name, -1);
    }

    MonoManager* manager = nullptr;
    // What the manager's start-up logged.
    std::vector<LogCapture::Entry> startupLog;
};
