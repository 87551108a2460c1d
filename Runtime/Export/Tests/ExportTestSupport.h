#pragma once
// Shared by the tests of the core module's bindings: the engine's classes, the running runtime with
// the game's assemblies and its managed-code manager, the main thread marked as such, and scripts
// that make internal calls (ScriptCallerTestSupport.h).
#include <string>

#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

class ExportBindingsTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ScriptCaller::Method();
    }
    void TearDown() override
    {
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ScriptingManagerTest::TearDown();
    }

    // "Namespace.Class: message" of what the script raised; empty when it raised nothing.
    static std::string RunScript(const std::function<void()>& script)
    {
        return DescribeManagedException(ScriptCaller::Run(script));
    }
};
