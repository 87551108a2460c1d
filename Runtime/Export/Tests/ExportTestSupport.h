#pragma once
// Shared by the tests of the core module's bindings: the engine's classes, the running runtime with
// the game's assemblies and its managed-code manager, the main thread marked as such, and scripts
// that make internal calls (ScriptCallerTestSupport.h).
#include <string>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptHostTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Transform/Transform.h"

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
        ScriptCaller::Forget();
        ScriptingManagerTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterOxlenClass<TestScriptBehaviour>("Test"); }

    // A game object with a transform, under the parent's transform when one is given.
    Transform* MakePlaced(const char* name, Transform* parent = nullptr, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name, active);
        Transform* transform = Make<Transform>();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent);
        return transform;
    }
    static NatrunObject* WrapperOf(Object* object)
    {
        return Scripting::ScriptingWrapperFor(object).GetBackendPointer();
    }

    // A script behaviour on the game object whose managed instance is a new object of the class (none
    // for null).
    TestScriptBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        TestScriptBehaviour* script = Make<TestScriptBehaviour>();
        if (klass != nullptr)
            script->Host(scripting_object_new(klass));
        gameObject.AddComponentInternal(script);
        return script;
    }

    // "Namespace.Class: message" of what the script raised; empty when it raised nothing.
    static std::string RunScript(const std::function<void()>& script)
    {
        return DescribeManagedException(ScriptCaller::Run(script));
    }
};
