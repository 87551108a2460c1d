#pragma once
// The runtime's generic list (System.Collections.Generic.List`1) as native code reads it in place:
// the item array, the 32-bit size and the 32-bit version, in that order after the object header.
#include <cstdint>

#include "Runtime/Scripting/ScriptingBackendApi.h"

struct ManagedListLayout
{
    ScriptingObjectPtr items;
    int32_t size;
    int32_t version;
};

// The list must not be null.
inline ManagedListLayout& ManagedListLayoutOf(ScriptingObjectPtr list)
{
    return *reinterpret_cast<ManagedListLayout*>(reinterpret_cast<char*>(list.GetBackendPointer()) +
                                                 scripting_object_header_size());
}
