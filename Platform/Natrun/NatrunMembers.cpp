// Fields, methods and properties.
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
void* StaticDataOf(NatrunClass* klass)
{
    if (klass->staticSize == 0)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (klass->staticData == nullptr)
        klass->staticData = AllocateUncollectable(klass->staticSize);
    return klass->staticData;
}
} // namespace natrun

using namespace natrun;

namespace
{
bool IsStatic(const NatrunClassField* field)
{
    return (field->flags & kNatrunFieldAttributeStatic) != 0;
}

// Where the field's value lives: in the object, or in its class's statics.
char* FieldAddress(NatrunObject* object, NatrunClassField* field)
{
    if ((field->flags & kNatrunFieldAttributeLiteral) != 0)
        return nullptr;
    if (IsStatic(field))
    {
        char* statics = static_cast<char*>(StaticDataOf(field->parent));
        return statics != nullptr ? statics + field->offset : nullptr;
    }
    return object != nullptr ? reinterpret_cast<char*>(object) + field->offset : nullptr;
}

void CopyOut(NatrunObject* object, NatrunClassField* field, void* value)
{
    if (field == nullptr || value == nullptr)
        return;
    const size_t size = ValueSizeOf(field->type, nullptr);
    const char* address = FieldAddress(object, field);
    if (address != nullptr)
        std::memcpy(value, address, size);
    else
        std::memset(value, 0, size);
}

void CopyIn(NatrunObject* object, NatrunClassField* field, const void* value)
{
    if (field == nullptr || value == nullptr)
        return;
    char* address = FieldAddress(object, field);
    if (address == nullptr)
        return;
    if (IsReferenceType(field->type))
        natrun_gc_wbarrier_set_field(object, reinterpret_cast<void**>(address), *static_cast<NatrunObject* const*>(value));
    else
        std::memcpy(address, value, ValueSizeOf(field->type, nullptr));
}
} // namespace

extern "C" {
int natrun_field_get_flags(NatrunClassField* field)
{
    return field != nullptr ? static_cast<int>(field->flags) : 0;
}

const char* natrun_field_get_name(NatrunClassField* field)
{
    return field != nullptr ? field->name.c_str() : nullptr;
}

NatrunClass* natrun_field_get_parent(NatrunClassField* field)
{
    return field != nullptr ? field->parent : nullptr;
}

size_t natrun_field_get_offset(NatrunClassField* field)
{
    return field != nullptr ? field->offset : 0;
}

const NatrunType* natrun_field_get_type(NatrunClassField* field)
{
    return field != nullptr ? field->type : nullptr;
}

void natrun_field_get_value(NatrunObject* object, NatrunClassField* field, void* value)
{
    CopyOut(object, field, value);
}

NatrunObject* natrun_field_get_value_object(NatrunClassField* field, NatrunObject* object)
{
    if (field == nullptr)
        return nullptr;
    const char* address = FieldAddress(object, field);
    if (address == nullptr)
        return nullptr;
    if (IsReferenceType(field->type))
        return *reinterpret_cast<NatrunObject* const*>(address);
    NatrunClass* klass = natrun_class_from_type(field->type);
    return natrun_value_box(klass, const_cast<char*>(address));
}

bool natrun_field_has_attribute(NatrunClassField* field, NatrunClass* attributeClass)
{
    return field != nullptr && HasAttribute(field->attributes, attributeClass);
}

void natrun_field_set_value(NatrunObject* object, NatrunClassField* field, void* value)
{
    CopyIn(object, field, value);
}

void natrun_field_static_get_value(NatrunClassField* field, void* value)
{
    if (field != nullptr && IsStatic(field))
        CopyOut(nullptr, field, value);
}

void natrun_field_static_set_value(NatrunClassField* field, void* value)
{
    if (field != nullptr && IsStatic(field))
        CopyIn(nullptr, field, value);
}

void natrun_field_set_value_object(NatrunObject* object, NatrunClassField* field, NatrunObject* value)
{
    if (field == nullptr)
        return;
    if (IsReferenceType(field->type))
        CopyIn(object, field, &value);
    else if (value != nullptr)
        CopyIn(object, field, natrun_object_unbox(value));
}

bool natrun_field_is_literal(NatrunClassField* field)
{
    return field != nullptr && (field->flags & kNatrunFieldAttributeLiteral) != 0;
}

const NatrunType* natrun_method_get_return_type(const NatrunMethod* method)
{
    return method != nullptr ? method->returnType : nullptr;
}

NatrunClass* natrun_method_get_declaring_type(const NatrunMethod* method)
{
    return method != nullptr ? method->klass : nullptr;
}

const char* natrun_method_get_name(const NatrunMethod* method)
{
    return method != nullptr ? method->name.c_str() : nullptr;
}

const NatrunMethod* natrun_method_get_from_reflection(const NatrunObject* methodObject)
{
    if (methodObject == nullptr || methodObject->klass != State().classes.methodInfo)
        return nullptr;
    return static_cast<const NatrunMethodObject*>(methodObject)->method;
}

NatrunObject* natrun_method_get_object(const NatrunMethod* method, NatrunClass* reflectedClass)
{
    if (method == nullptr)
        return nullptr;
    NatrunClass* klass = State().classes.methodInfo;
    NatrunMethodObject* object = static_cast<NatrunMethodObject*>(AllocateObject(klass, static_cast<size_t>(klass->instanceSize)));
    if (object != nullptr)
    {
        object->reflectedClass = reflectedClass != nullptr ? reflectedClass : method->klass;
        object->method = method;
    }
    return object;
}

bool natrun_method_is_generic(const NatrunMethod* method)
{
    return method != nullptr && method->generic;
}

bool natrun_method_is_inflated(const NatrunMethod* method)
{
    return method != nullptr && method->inflated;
}

bool natrun_method_is_instance(const NatrunMethod* method)
{
    return method != nullptr && (method->flags & kNatrunMethodAttributeStatic) == 0;
}

uint32_t natrun_method_get_param_count(const NatrunMethod* method)
{
    return method != nullptr ? static_cast<uint32_t>(method->parameters.size()) : 0;
}

const NatrunType* natrun_method_get_param(const NatrunMethod* method, uint32_t index)
{
    return method != nullptr && index < method->parameters.size() ? method->parameters[index] : nullptr;
}

NatrunClass* natrun_method_get_class(const NatrunMethod* method)
{
    return method != nullptr ? method->klass : nullptr;
}

bool natrun_method_has_attribute(const NatrunMethod* method, NatrunClass* attributeClass)
{
    return method != nullptr && HasAttribute(method->attributes, attributeClass);
}

uint32_t natrun_method_get_flags(const NatrunMethod* method, uint32_t* implementationFlags)
{
    // Every method is compiled native code: no implementation flag applies.
    if (implementationFlags != nullptr)
        *implementationFlags = 0;
    return method != nullptr ? method->flags : 0;
}

uint32_t natrun_method_get_token(const NatrunMethod* method)
{
    return method != nullptr ? method->token : 0;
}

const char* natrun_method_get_param_name(const NatrunMethod* method, uint32_t index)
{
    return method != nullptr && index < method->parameterNames.size() ? method->parameterNames[index].c_str() : nullptr;
}

uint32_t natrun_property_get_flags(const NatrunProperty*)
{
    // No property attribute (special name, default value) applies to a property made by a script.
    return 0;
}

const NatrunMethod* natrun_property_get_get_method(const NatrunProperty* property)
{
    return property != nullptr ? property->getter : nullptr;
}

const NatrunMethod* natrun_property_get_set_method(const NatrunProperty* property)
{
    return property != nullptr ? property->setter : nullptr;
}

const char* natrun_property_get_name(const NatrunProperty* property)
{
    return property != nullptr ? property->name.c_str() : nullptr;
}

NatrunClass* natrun_property_get_parent(const NatrunProperty* property)
{
    return property != nullptr ? property->parent : nullptr;
}
}
