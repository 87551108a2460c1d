#include "Runtime/Export/PlayerLoop/PlayerLoop.bindings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Misc/PlayerLoopInternal.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// The fields of a managed PlayerLoopSystemInternal, in place in a managed array. Elements are read
// and written field by field at the runtime's own element stride, which need not include the tail
// padding of this record: an element may then be misaligned.
struct PlayerLoopSystemInternal__
{
    ScriptingObjectPtr type;
    ScriptingObjectPtr updateDelegate;
    intptr_t updateFunction;
    intptr_t loopConditionFunction;
    int32_t numSubSystems;
};

class ManagedLoopElements
{
public:
    explicit ManagedLoopElements(ScriptingArrayPtr array)
        : m_Array(array),
          m_Stride(scripting_class_array_element_size(GetCoreScriptingClasses().playerLoopSystemInternal))
    {
    }

    template <typename T>
    T Read(uint32_t index, size_t offset) const
    {
        T value;
        std::memcpy(&value, At(index) + offset, sizeof(T));
        return value;
    }
    template <typename T>
    void Write(uint32_t index, size_t offset, T value) const
    {
        std::memcpy(At(index) + offset, &value, sizeof(T));
    }
    void WriteReference(uint32_t index, size_t offset, ScriptingObjectPtr value) const
    {
        scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), reinterpret_cast<void**>(At(index) + offset), value);
    }

private:
    char* At(uint32_t index) const
    {
        return static_cast<char*>(scripting_array_element_ptr(m_Array, int(index), m_Stride));
    }

    ScriptingArrayPtr m_Array;
    int m_Stride;
};

ScriptingArrayPtr NewManagedLoop(const PlayerLoopSystemsInternal& systems)
{
    const ScriptingClassPtr klass = GetCoreScriptingClasses().playerLoopSystemInternal;
    ScriptingArrayPtr array = scripting_array_new(klass, scripting_class_array_element_size(klass), systems.size());
    if (!array)
        return array;
    const ManagedLoopElements elements(array);
    for (uint32_t i = 0; i < systems.size(); ++i)
    {
        const PlayerLoopSystemInternal& system = systems[i];
        if (system.type != nullptr)
            elements.WriteReference(i, offsetof(PlayerLoopSystemInternal__, type),
                                    ScriptingObjectPtr(scripting_class_get_object(system.type)));
        elements.WriteReference(i, offsetof(PlayerLoopSystemInternal__, updateDelegate), system.updateDelegate);
        elements.Write(i, offsetof(PlayerLoopSystemInternal__, updateFunction),
                       reinterpret_cast<intptr_t>(system.updateFunction));
        elements.Write(i, offsetof(PlayerLoopSystemInternal__, loopConditionFunction),
                       reinterpret_cast<intptr_t>(system.loopConditionFunction));
        elements.Write(i, offsetof(PlayerLoopSystemInternal__, numSubSystems), system.numSubSystems);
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
            const ManagedLoopElements elements(array);
            for (uint32_t i = 0; i < count; ++i)
            {
                PlayerLoopSystemInternal& system = systems[i];
                ScriptingSystemTypeObjectPtr type =
                    elements.Read<ScriptingSystemTypeObjectPtr>(i, offsetof(PlayerLoopSystemInternal__, type));
                if (type != nullptr)
                    system.type = scripting_class_from_systemtypeinstance(type);
                system.updateDelegate = ScriptingObjectPtr(elements.Read<ScriptingBackendNativeObjectPtrOpaque*>(
                    i, offsetof(PlayerLoopSystemInternal__, updateDelegate)));
                system.updateFunction = reinterpret_cast<PlayerLoopCallbacks::UpdateFunction*>(
                    elements.Read<intptr_t>(i, offsetof(PlayerLoopSystemInternal__, updateFunction)));
                system.loopConditionFunction = reinterpret_cast<PlayerLoopConditionFunction>(
                    elements.Read<intptr_t>(i, offsetof(PlayerLoopSystemInternal__, loopConditionFunction)));
                system.numSubSystems = elements.Read<int32_t>(i, offsetof(PlayerLoopSystemInternal__, numSubSystems));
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
