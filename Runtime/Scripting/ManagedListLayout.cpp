#include "Runtime/Scripting/ManagedListLayout.h"

#include <cstring>

ScriptingArrayPtr ResizeManagedList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t elementSize,
                                    uint32_t count)
{
    ManagedListLayout& layout = ManagedListLayoutOf(list);
    ScriptingArrayPtr items(layout.items.GetBackendPointer());
    const uint32_t capacity = scripting_array_length_safe(items);
    if (capacity < count)
    {
        if (items != nullptr)
            elementClass = scripting_class_get_element_class(scripting_object_get_class(layout.items));
        items = scripting_array_new(elementClass, elementSize, count);
        scripting_gc_wbarrier_set_field(list, layout.items.GetSlot(), ScriptingObjectPtr(items.GetBackendPointer()));
    }
    else if (layout.size > 0 && uint32_t(layout.size) > count)
    {
        // Storing nulls or zeros needs no write barrier.
        const uint32_t end = uint32_t(layout.size) < capacity ? uint32_t(layout.size) : capacity;
        std::memset(scripting_array_element_ptr(items, int(count), int(elementSize)), 0,
                    size_t(end - count) * elementSize);
    }
    layout.size = int32_t(count);
    ++layout.version;
    return items;
}
