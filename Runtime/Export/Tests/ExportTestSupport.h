#pragma once
// Shared by the tests of the core module's bindings: the engine's classes, the running runtime with
// the game's assemblies and its managed-code manager, the main thread marked as such, and scripts
// that make internal calls (ScriptCallerTestSupport.h).
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Scripting/ICallString.h"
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
        // Identity values, as a transform added from code has them.
        transform->Reset();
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

    // Calls of one class by member name, each made on the instance wrapper it is given.
    using CallFamily = std::vector<std::pair<std::string, std::function<void(NatrunObject*)>>>;

    // Each call made on `self` from a thread of its own is refused by the guard, naming its member
    // (the name without "_Injected").
    static void ExpectEachRefusedOffTheMainThread(const CallFamily& calls, NatrunObject* self)
    {
        std::vector<std::string> refusals;
        std::thread(
            [&]
            {
                ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
                for (const auto& entry : calls)
                    refusals.push_back(RunScript([&] { entry.second(self); }));
                scripting_thread_detach(thread);
            })
            .join();
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const std::string member = calls[i].first.substr(0, calls[i].first.find("_Injected"));
            EXPECT_EQ(refusals[i].rfind(
                          "OxlenEngine.OxlenException: " + member + " can only be called from the main thread.", 0),
                      0u)
                << refusals[i];
        }
    }

    // Each call made on `self` raises the null-object exception.
    static void ExpectEachRaisesNullReference(const CallFamily& calls, NatrunObject* self)
    {
        for (const auto& [name, call] : calls)
            EXPECT_EQ(RunScript([&] { call(self); }), "System.NullReferenceException: ") << name;
    }

    static std::string TextOf(NatrunString* text)
    {
        ICallString string{};
        string.str = ScriptingStringPtr(text);
        return string.ToUTF8().c_str();
    }
};
