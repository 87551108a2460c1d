#pragma once
// ImmediatePtr<T>: a direct pointer to a T (the links between game objects and their components).
// Serialized, it is a file reference {m_FileID, m_PathID}; set from an instance id, it keeps the
// object only when its class is T or derived from T.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

template <typename T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Target(object) {}

    operator T*() const { return m_Target; }
    T* operator->() const { return m_Target; }

    // Preallocates the object of the id (null for 0 and for an object of another class).
    void SetInstanceID(int32_t instanceID)
    {
        Object* object = PreallocateObjectFromPersistentManager(instanceID, false);
        m_Target = object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
    }

    // Defined with the serialization visitors.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    T* m_Target = nullptr;
};
