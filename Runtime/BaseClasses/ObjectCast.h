#pragma once
// The object as T when its class derives from T, else null (also for null).
#include "Runtime/BaseClasses/Object.h"

template <typename T>
T* dynamic_object_cast(Object* object)
{
    return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
}

template <typename T>
const T* dynamic_object_cast(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<const T*>(object) : nullptr;
}
