#pragma once
// The argument every message handler receives: the type of the value carried (null for none), the
// value in 64 bits (an int32, a float, a bool or a pointer, as the type says) and, for a managed
// value, the managed object.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace Oxlen
{
class Type;
}

struct MessageData
{
    const Oxlen::Type* type = nullptr;
    uint64_t data = 0;
    ScriptingObjectPtr scriptingObject = nullptr;

    template <typename T>
    void SetData(T value, const Oxlen::Type* valueType)
    {
        static_assert(sizeof(T) <= sizeof(data) && std::is_trivially_copyable_v<T>);
        data = 0;
        memcpy(&data, &value, sizeof(T));
        type = valueType;
    }

    template <typename T>
    T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(data) && std::is_trivially_copyable_v<T>);
        T value;
        memcpy(&value, &data, sizeof(T));
        return value;
    }
};
