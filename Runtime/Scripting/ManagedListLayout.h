#pragma once
// The runtime's generic list (System.Collections.Generic.List`1) as native code reads it in place:
// the item array, the 32-bit size and the 32-bit version, in that order after the object header.
#include <cstddef>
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

// Makes the list hold `count` elements of `elementSize` bytes and returns its item array to fill:
// its own when long enough, else a new one of its element class (`elementClass` when it has no
// array yet). Elements past the new count are cleared, so the list keeps no stale objects alive;
// the size is set and the version moves on, as a managed change of the list would do.
ScriptingArrayPtr ResizeManagedList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize,
                                    uint32_t count);

