#pragma once
// A behaviour that hosts a managed instance the test gives it, as a script component does: its type
// carries the managed-object host attribute, and connecting it makes the instance its wrapper.
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

class TestScriptBehaviour : public Behaviour, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(TestScriptBehaviour, Behaviour)
public:
    TestScriptBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    ScriptingObjectPtr GetManagedInstance() const override { return instance; }
    bool GeneratedTypeTreeIsCachable() const override { return true; }
    ScriptingClassPtr GetClass() const override
    {
        return instance != nullptr ? scripting_object_get_class(instance) : nullptr;
    }

    // Takes the instance and becomes its native object.
    void Host(ScriptingObjectPtr managed);

    ScriptingObjectPtr instance;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
