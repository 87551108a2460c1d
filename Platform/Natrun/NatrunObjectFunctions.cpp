// Objects and boxing, and the engine's per-class user-data slot.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

using namespace natrun;

extern "C" {
NatrunClass* natrun_object_get_class(NatrunObject* object)
{
    return object != nullptr ? object->klass : nullptr;
}

uint32_t natrun_object_get_size(NatrunObject* object)
{
    if (object == nullptr)
        return 0;
    const NatrunClass* klass = object->klass;
    if (klass == State().classes.string)
    {
        const NatrunString* string = static_cast<const NatrunString*>(object);
        return static_cast<uint32_t>(kNatrunStringCharsOffset + (static_cast<size_t>(string->length) + 1) * 2);
    }
    if (klass->rank > 0)
    {
        const NatrunArray* array = static_cast<const NatrunArray*>(object);
        const uint32_t element = ValueSizeOf(&klass->elementClass->byValue, nullptr);
        const uint32_t bounds = klass->rank > 1 ? static_cast<uint32_t>(sizeof(NatrunArrayBounds)) * static_cast<uint32_t>(klass->rank) : 0;
        return static_cast<uint32_t>(kNatrunArrayHeaderSize + array->length * element + bounds);
    }
    return static_cast<uint32_t>(klass->instanceSize);
}

NatrunObject* natrun_object_new(const NatrunClass* klass)
{
    if (klass == nullptr || klass->rank > 0 || klass == State().classes.string ||
        (klass->flags & (kNatrunTypeAttributeInterface | kNatrunTypeAttributeAbstract)) != 0)
        return nullptr;
    const_cast<NatrunClass*>(klass)->layoutClosed = true;
    return AllocateObject(klass, static_cast<size_t>(klass->instanceSize));
}

void* natrun_object_unbox(NatrunObject* object)
{
    return object != nullptr ? reinterpret_cast<char*>(object) + kNatrunObjectHeaderSize : nullptr;
}

NatrunObject* natrun_value_box(NatrunClass* klass, void* data)
{
    if (klass == nullptr || data == nullptr)
        return nullptr;
    // A reference type's "value" is the reference itself.
    if (!klass->valueType)
        return *static_cast<NatrunObject**>(data);
    klass->layoutClosed = true;
    NatrunObject* box = AllocateObject(klass, static_cast<size_t>(klass->instanceSize));
    if (box != nullptr)
        std::memcpy(natrun_object_unbox(box), data, static_cast<size_t>(klass->instanceSize - kNatrunObjectHeaderSize));
    return box;
}

void natrun_class_set_userdata(NatrunClass* klass, void* data)
{
    if (klass != nullptr)
        klass->userData = data;
}

// The slot is the class record's first member.
int natrun_class_get_userdata_offset()
{
    return 0;
}
}
