#include "Runtime/Export/PlayerLoop/PlayerLoop.bindings.h"

#include <cstdint>

#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// A managed PlayerLoopSystemInternal, in place in a managed array.
struct PlayerLoopSystemInternal__
{
    ScriptingObjectPtr type;
    ScriptingObjectPtr updateDelegate;
    intptr_t updateFunction;
    intptr_t loopConditionFunction;
    int32_t numSubSystems;
};

PlayerLoopSystemInternal__* ElementsOf(ScriptingArrayPtr array)
{
    return static_cast<PlayerLoopSystemInternal__*>(
        scripting_array_element_ptr(array, 0, sizeof(PlayerLoopSystemInternal__)));
}

ScriptingArrayPtr NewManagedLoop(const PlayerLoopSystemsInternal& systems)
{
    ScriptingArrayPtr array = scripting_array_new(GetCoreScriptingClasses().playerLoopSystemInternal,
                                                  sizeof(PlayerLoopSystemInternal__), systems.size());
    if (!array)
        return array;
    PlayerLoopSystemInternal__* elements = ElementsOf(array);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        const PlayerLoopSystemInternal& system = systems[i];
        PlayerLoopSystemInternal__& element = elements[i];
        if (system.type != nullptr)
            Marshalling::StoreReference(element.type, ScriptingObjectPtr(scripting_class_get_object(system.type)));
        Marshalling::StoreReference(element.updateDelegate, system.updateDelegate);
        element.updateFunction = reinterpret_cast<intptr_t>(system.updateFunction);
        element.loopConditionFunction = reinterpret_cast<intptr_t>(system.loopConditionFunction);
        element.numSubSystems = system.numSubSystems;
    }
    return array;
}

// static PlayerLoopSystemInternal[] PlayerLoop.GetDefaultPlayerLoopInternal()
ScriptingBackendNativeArrayPtrOpaque* PlayerLoop_CUSTOM_GetDefaultPlayerLoopInternal()
{
    OXLEN_SCRIPTING_GUARD("GetDefaultPlayerLoopInternal");
    PlayerLoopSystemsInternal systems(kMemTempAlloc);
    GetDefaultPlayerLoopInternal(systems);
    return NewManagedLoop(systems).GetBackendPointer();
}

// static PlayerLoopSystemInternal[] PlayerLoop.GetCurrentPlayerLoopInternal()
ScriptingBackendNativeArrayPtrOpaque* PlayerLoop_CUSTOM_GetCurrentPlayerLoopInternal()
{
    OXLEN_SCRIPTING_GUARD("GetCurrentPlayerLoopInternal");
    PlayerLoopSystemsInternal systems(kMemTempAlloc);
    GetCurrentPlayerLoopInternal(systems);
    return NewManagedLoop(systems).GetBackendPointer();
}

// static void PlayerLoop.SetPlayerLoopInternal(PlayerLoopSystemInternal[] loop)
void PlayerLoop_CUSTOM_SetPlayerLoopInternal(ScriptingBackendNativeArrayPtrOpaque* loop)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetPlayerLoopInternal");
    {
        const ScriptingArrayPtr array(loop);
        if (!array)
            exception = Scripting::CreateArgumentNullException("loop");
        else
        {
            const uint32_t count = scripting_array_length(array);
            PlayerLoopSystemsInternal systems(kMemTempAlloc);
            systems.resize_initialized(count);
            const PlayerLoopSystemInternal__* elements = count != 0 ? ElementsOf(array) : nullptr;
            for (uint32_t i = 0; i < count; ++i)
            {
                const PlayerLoopSystemInternal__& element = elements[i];
                PlayerLoopSystemInternal& system = systems[i];
                if (element.type)
                    system.type = scripting_class_from_systemtypeinstance(element.type.GetBackendPointer());
                system.updateDelegate = element.updateDelegate;
                system.updateFunction = reinterpret_cast<PlayerLoopCallbacks::UpdateFunction*>(element.updateFunction);
                system.loopConditionFunction =
                    reinterpret_cast<PlayerLoopConditionFunction>(element.loopConditionFunction);
                system.numSubSystems = element.numSubSystems;
            }
            core::string error(kMemTempAlloc);
            if (!SetPlayerLoopInternal(systems.data(), systems.size(), error))
                exception = Scripting::CreateArgumentException("The player loop was not set: %s.", error.c_str());
        }
    }
    RaiseIfSet(exception);
}

const InternalCallEntry kPlayerLoopBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.LowLevel.PlayerLoop::GetDefaultPlayerLoopInternal",
                        PlayerLoop_CUSTOM_GetDefaultPlayerLoopInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.LowLevel.PlayerLoop::GetCurrentPlayerLoopInternal",
                        PlayerLoop_CUSTOM_GetCurrentPlayerLoopInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.LowLevel.PlayerLoop::SetPlayerLoopInternal",
                        PlayerLoop_CUSTOM_SetPlayerLoopInternal),
};
} // namespace

InternalCallTable GetPlayerLoopBindings()
{
    return MakeInternalCallTable(kPlayerLoopBindings);
}
