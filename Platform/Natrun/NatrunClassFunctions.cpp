// Queries of classes. Member lists follow the iterator protocol: the caller starts with a null
// iterator word and calls until the result is null; the word holds the next index plus one.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

using namespace natrun;

namespace
{
template <typename T>
T* NextMember(const Vector<T*>& members, void** iterator)
{
    if (iterator == nullptr)
        return nullptr;
    const uintptr_t index = reinterpret_cast<uintptr_t>(*iterator);
    if (index >= members.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    return members[index];
}
} // namespace

extern "C" {
void natrun_class_for_each(NatrunClassCallback callback, void* user)
{
    if (callback == nullptr)
        return;
    for (NatrunImage* image : State().images)
    {
        for (NatrunClass* klass : image->classes)
            callback(klass, user);
    }
}

const NatrunType* natrun_class_enum_basetype(NatrunClass* klass)
{
    if (klass == nullptr || !klass->isEnum)
        return nullptr;
    for (const NatrunClassField* field : klass->fields)
    {
        if ((field->flags & kNatrunFieldAttributeStatic) == 0)
            return field->type;
    }
    return &State().classes.int32->byValue;
}

bool natrun_class_is_generic(const NatrunClass* klass)
{
    return klass != nullptr && klass->genericParameterCount > 0;
}

bool natrun_class_is_inflated(const NatrunClass* klass)
{
    return klass != nullptr && klass->genericClass != nullptr;
}

bool natrun_class_is_assignable_from(NatrunClass* klass, NatrunClass* other)
{
    if (klass == nullptr || other == nullptr)
        return false;
    if (klass == State().classes.object)
        return true;
    if (klass->rank > 0 && other->rank == klass->rank)
        return natrun_class_is_assignable_from(klass->elementClass, other->elementClass);
    return IsSubclassOf(other, klass, true);
}

bool natrun_class_is_subclass_of(NatrunClass* klass, NatrunClass* base, bool checkInterfaces)
{
    return IsSubclassOf(klass, base, checkInterfaces);
}

bool natrun_class_has_parent(NatrunClass* klass, NatrunClass* parent)
{
    return IsSubclassOf(klass, parent, false);
}

NatrunClass* natrun_class_from_natrun_type(const NatrunType* type)
{
    return natrun_class_from_type(type);
}

NatrunClass* natrun_class_from_name(const NatrunImage* image, const char* nameSpace, const char* name)
{
    return FindClass(image, nameSpace, name);
}

NatrunClass* natrun_class_from_system_type(NatrunObject* typeObject)
{
    if (typeObject == nullptr || typeObject->klass != State().classes.runtimeType)
        return nullptr;
    return natrun_class_from_type(static_cast<NatrunTypeObject*>(typeObject)->type);
}

NatrunClass* natrun_class_get_element_class(NatrunClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return klass->elementClass != nullptr ? klass->elementClass : klass;
}

// Classes have no events in this runtime.
const NatrunEvent* natrun_class_get_events(NatrunClass*, void** iterator)
{
    return nullptr;
}

NatrunClassField* natrun_class_get_fields(NatrunClass* klass, void** iterator)
{
    return klass != nullptr ? NextMember(klass->fields, iterator) : nullptr;
}

NatrunClass* natrun_class_get_nested_types(NatrunClass* klass, void** iterator)
{
    return klass != nullptr ? NextMember(klass->nestedTypes, iterator) : nullptr;
}

NatrunClass* natrun_class_get_interfaces(NatrunClass* klass, void** iterator)
{
    return klass != nullptr ? NextMember(klass->interfaces, iterator) : nullptr;
}

const NatrunProperty* natrun_class_get_properties(NatrunClass* klass, void** iterator)
{
    return klass != nullptr ? NextMember(klass->properties, iterator) : nullptr;
}

const NatrunProperty* natrun_class_get_property_from_name(NatrunClass* klass, const char* name)
{
    for (NatrunClass* current = klass; current != nullptr && name != nullptr; current = current->parent)
    {
        for (const NatrunProperty* property : current->properties)
        {
            if (property->name == name)
                return property;
        }
    }
    return nullptr;
}

NatrunClassField* natrun_class_get_field_from_name(NatrunClass* klass, const char* name)
{
    for (NatrunClass* current = klass; current != nullptr && name != nullptr; current = current->parent)
    {
        for (NatrunClassField* field : current->fields)
        {
            if (field->name == name)
                return field;
        }
    }
    return nullptr;
}

const NatrunMethod* natrun_class_get_methods(NatrunClass* klass, void** iterator)
{
    return klass != nullptr ? NextMember(klass->methods, iterator) : nullptr;
}

const NatrunMethod* natrun_class_get_method_from_name(NatrunClass* klass, const char* name, int parameterCount)
{
    for (NatrunClass* current = klass; current != nullptr && name != nullptr; current = current->parent)
    {
        for (const NatrunMethod* method : current->methods)
        {
            if (method->name == name &&
                (parameterCount < 0 || method->parameters.size() == static_cast<size_t>(parameterCount)))
                return method;
        }
    }
    return nullptr;
}

const char* natrun_class_get_name(const NatrunClass* klass)
{
    return klass != nullptr ? klass->name.c_str() : nullptr;
}

const char* natrun_class_get_namespace(const NatrunClass* klass)
{
    return klass != nullptr ? klass->nameSpace.c_str() : nullptr;
}

NatrunClass* natrun_class_get_parent(NatrunClass* klass)
{
    return klass != nullptr ? klass->parent : nullptr;
}

NatrunClass* natrun_class_get_declaring_type(NatrunClass* klass)
{
    return klass != nullptr ? klass->declaringType : nullptr;
}

int32_t natrun_class_instance_size(NatrunClass* klass)
{
    return klass != nullptr ? klass->instanceSize : 0;
}

size_t natrun_class_num_fields(const NatrunClass* klass)
{
    return klass != nullptr ? klass->fields.size() : 0;
}

bool natrun_class_is_valuetype(const NatrunClass* klass)
{
    return klass != nullptr && klass->valueType;
}

int32_t natrun_class_value_size(NatrunClass* klass, uint32_t* alignment)
{
    if (klass == nullptr)
        return 0;
    if (alignment != nullptr)
        *alignment = klass->valueType ? klass->alignment : sizeof(void*);
    return klass->valueType ? klass->instanceSize - kNatrunObjectHeaderSize : static_cast<int32_t>(sizeof(void*));
}

bool natrun_class_is_blittable(const NatrunClass* klass)
{
    return klass != nullptr && klass->valueType && klass->blittable;
}

int natrun_class_get_flags(const NatrunClass* klass)
{
    return klass != nullptr ? static_cast<int>(klass->flags) : 0;
}

bool natrun_class_is_abstract(const NatrunClass* klass)
{
    return klass != nullptr && (klass->flags & kNatrunTypeAttributeAbstract) != 0;
}

bool natrun_class_is_interface(const NatrunClass* klass)
{
    return klass != nullptr && (klass->flags & kNatrunTypeAttributeInterface) != 0;
}

int natrun_class_array_element_size(const NatrunClass* klass)
{
    return klass != nullptr ? static_cast<int>(ValueSizeOf(&klass->byValue, nullptr)) : 0;
}

NatrunClass* natrun_class_from_type(const NatrunType* type)
{
    if (type == nullptr)
        return nullptr;
    if (type->klass != nullptr)
        return type->klass;
    if (type->code == kNatrunTypePointer || type->byRef)
        return natrun_class_from_type(type->element);
    return nullptr;
}

const NatrunType* natrun_class_get_type(NatrunClass* klass)
{
    return klass != nullptr ? &klass->byValue : nullptr;
}

uint32_t natrun_class_get_type_token(NatrunClass* klass)
{
    return klass != nullptr ? klass->token : 0;
}

bool natrun_class_has_attribute(NatrunClass* klass, NatrunClass* attributeClass)
{
    return klass != nullptr && HasAttribute(klass->attributes, attributeClass);
}

bool natrun_class_has_references(NatrunClass* klass)
{
    return klass != nullptr && klass->hasReferences;
}

bool natrun_class_is_enum(const NatrunClass* klass)
{
    return klass != nullptr && klass->isEnum;
}

const NatrunImage* natrun_class_get_image(NatrunClass* klass)
{
    return klass != nullptr ? klass->image : nullptr;
}

const char* natrun_class_get_assemblyname(const NatrunClass* klass)
{
    return klass != nullptr && klass->image != nullptr ? klass->image->name.c_str() : nullptr;
}

int natrun_class_get_rank(const NatrunClass* klass)
{
    return klass != nullptr ? klass->rank : 0;
}

uint32_t natrun_class_get_data_size(const NatrunClass* klass)
{
    return klass != nullptr ? klass->staticSize : 0;
}

void* natrun_class_get_static_field_data(const NatrunClass* klass)
{
    return klass != nullptr ? klass->staticData : nullptr;
}

// One bit per pointer-sized word of an instance: set where a reference may be stored.
size_t natrun_class_get_bitmap_size(const NatrunClass* klass)
{
    if (klass == nullptr)
        return 0;
    const size_t words = static_cast<size_t>(klass->instanceSize) / sizeof(void*);
    const size_t bitsPerEntry = sizeof(size_t) * 8;
    return (words + bitsPerEntry - 1) / bitsPerEntry;
}

void natrun_class_get_bitmap(NatrunClass* klass, size_t* bitmap)
{
    if (klass == nullptr || bitmap == nullptr)
        return;
    const size_t entries = natrun_class_get_bitmap_size(klass);
    std::memset(bitmap, 0, entries * sizeof(size_t));
    const size_t bitsPerEntry = sizeof(size_t) * 8;
    for (const NatrunClass* current = klass; current != nullptr; current = current->parent)
    {
        for (const NatrunClassField* field : current->fields)
        {
            if ((field->flags & (kNatrunFieldAttributeStatic | kNatrunFieldAttributeLiteral)) != 0 ||
                !IsReferenceType(field->type))
                continue;
            const size_t word = field->offset / sizeof(void*);
            bitmap[word / bitsPerEntry] |= size_t(1) << (word % bitsPerEntry);
        }
    }
}
}
