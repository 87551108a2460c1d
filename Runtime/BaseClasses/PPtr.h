#pragma once
// PPtr<T>: a reference to an object by instance id. Dereferencing resolves the id (the registry,
// else content loading) and gives the object only when its class is T or derived from T.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

template <typename T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    operator T*() const
    {
        Object* object = InstanceIDToObject(m_InstanceID);
        return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return *this; }

private:
    int32_t m_InstanceID = 0;
};
