// Types and their managed type objects.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
NatrunObject* TypeObjectOf(NatrunClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    Runtime& runtime = State();
    std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
    if (klass->typeObjectSlot == nullptr)
        klass->typeObjectSlot = static_cast<NatrunObject**>(AllocateUncollectable(sizeof(NatrunObject*)));
    if (klass->typeObjectSlot == nullptr)
        return nullptr;
    if (*klass->typeObjectSlot == nullptr)
    {
        NatrunClass* typeClass = runtime.classes.runtimeType;
        NatrunTypeObject* object =
            static_cast<NatrunTypeObject*>(AllocateObject(typeClass, static_cast<size_t>(typeClass->instanceSize)));
        if (object == nullptr)
            return nullptr;
        object->type = &klass->byValue;
        *klass->typeObjectSlot = object;
    }
    return *klass->typeObjectSlot;
}
} // namespace natrun

using namespace natrun;

extern "C" {
NatrunObject* natrun_type_get_object(const NatrunType* type)
{
    return TypeObjectOf(natrun_class_from_type(type));
}

int natrun_type_get_type(const NatrunType* type)
{
    return type != nullptr ? type->code : kNatrunTypeEnd;
}

NatrunClass* natrun_type_get_class_or_element_class(const NatrunType* type)
{
    NatrunClass* klass = natrun_class_from_type(type);
    if (klass != nullptr && klass->rank > 0)
        return klass->elementClass;
    return klass;
}

char* natrun_type_get_name(const NatrunType* type)
{
    if (type == nullptr)
        return nullptr;
    const String name = TypeName(type);
    return HostText(name.data(), name.size());
}

void natrun_type_get_name_chunked(const NatrunType* type, NatrunTextChunkCallback callback, void* user)
{
    if (type == nullptr || callback == nullptr)
        return;
    // One piece per part of the dotted name, each with the dot that follows it.
    const String name = TypeName(type);
    size_t start = 0;
    while (start < name.size())
    {
        size_t end = name.find('.', start);
        end = end == String::npos ? name.size() : end + 1;
        const String piece = name.substr(start, end - start);
        callback(piece.c_str(), user);
        start = end;
    }
}

bool natrun_type_is_byref(const NatrunType* type)
{
    return type != nullptr && type->byRef;
}

uint32_t natrun_type_get_attrs(const NatrunType* type)
{
    return type != nullptr ? type->attributes : 0;
}

bool natrun_type_equals(const NatrunType* type, const NatrunType* other)
{
    if (type == other)
        return true;
    if (type == nullptr || other == nullptr)
        return false;
    return type->code == other->code && type->klass == other->klass && type->byRef == other->byRef &&
           type->genericParameter == other->genericParameter &&
           (type->element == other->element || natrun_type_equals(type->element, other->element));
}

char* natrun_type_get_assembly_qualified_name(const NatrunType* type)
{
    if (type == nullptr)
        return nullptr;
    String name = TypeName(type);
    const NatrunClass* klass = natrun_class_from_type(type);
    if (klass != nullptr && klass->image != nullptr)
    {
        name += ", ";
        name += klass->image->name;
    }
    return HostText(name.data(), name.size());
}

char* natrun_type_get_reflection_name(const NatrunType* type)
{
    return natrun_type_get_name(type);
}

bool natrun_type_is_static(const NatrunType* type)
{
    return type != nullptr && (type->attributes & kNatrunFieldAttributeStatic) != 0;
}

bool natrun_type_is_pointer_type(const NatrunType* type)
{
    return type != nullptr && type->code == kNatrunTypePointer;
}
}
