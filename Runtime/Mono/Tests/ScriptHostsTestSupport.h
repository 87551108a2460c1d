#pragma once
// Shared by the tests of script references and script components over "ScriptTests.dll": script
// assets of its classes, script components on game objects or on their own, and the world's playing
// switch put back after each test.
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"

class ScriptHostsTest : public ScriptTestsTest
{
protected:
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        ScriptTestsTest::TearDown();
    }

    // A script asset of the test class, awoken; a class the assembly lacks leaves it without cache.
    MonoScript* MakeScript(const char* className)
    {
        MonoScript* script = Make<MonoScript>();
        script->Initialize(className, "ScriptTests", "ScriptTests.dll");
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        return script;
    }
    // A script component, awoken; on the game object when one is given.
    DuviZaderadir* MakeBehaviour(GameObject* gameObject)
    {
        DuviZaderadir* behaviour = Make<DuviZaderadir>();
        if (gameObject != nullptr)
            gameObject->AddComponentInternal(behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return behaviour;
    }
};
