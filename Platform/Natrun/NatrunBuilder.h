#pragma once
// The builder interface of the stand-in runtime: how "scripts" (C++ code) become managed classes,
// fields and methods. An assembly is a shared library in the data folder, opened by
// natrun_domain_assembly_open, that exports NatrunRegisterAssembly; the runtime calls it with the
// assembly's new image, and it makes its classes there. Tests use the same interface directly.
//
// A method body receives the method, the receiver (null for a static method; the value's address
// for a value type's method) and the arguments: argument i is the managed reference itself for a
// reference type and the address of the value otherwise. It returns the result (a boxed value for
// a value type; null for void) and raises managed exceptions with natrun_raise_exception.
#include <cstdint>

#include "Runtime/Scripting/NatrunApi.h"

#define NATRUNBUILD_EXPORT __attribute__((visibility("default")))

typedef NatrunObject* (*NatrunMethodBody)(const NatrunMethod* method, void* self, void** arguments);
// What an assembly library exports under the name NatrunRegisterAssembly.
typedef void (*NatrunRegisterAssemblyFunction)(NatrunImage* image);

extern "C"
{
    // A new assembly with its image, built in code rather than opened from a file.
    NATRUNBUILD_EXPORT NatrunImage* natrunbuild_image_new(const char* assemblyName);
    // A class of the image; `parent` null means System.Object, and System.ValueType or System.Enum as
    // parent make a value type. `flags` are ECMA-335 type attributes.
    NATRUNBUILD_EXPORT NatrunClass* natrunbuild_class_new(NatrunImage* image, const char* nameSpace, const char* name,
                                                          NatrunClass* parent, uint32_t flags);
    // Nests `klass` in `declaringType` (it is then found through natrun_class_get_nested_types).
    NATRUNBUILD_EXPORT void natrunbuild_class_set_declaring_type(NatrunClass* klass, NatrunClass* declaringType);
    NATRUNBUILD_EXPORT void natrunbuild_class_add_interface(NatrunClass* klass, NatrunClass* interfaceClass);
    // Makes `klass` an open generic class of `count` type parameters; their types come from
    // natrunbuild_generic_parameter.
    NATRUNBUILD_EXPORT void natrunbuild_class_set_generic_parameter_count(NatrunClass* klass, int count);
    NATRUNBUILD_EXPORT const NatrunType* natrunbuild_generic_parameter(NatrunClass* genericClass, int index);
    // The class of the open generic class with these type arguments, made once.
    NATRUNBUILD_EXPORT NatrunClass* natrunbuild_class_inflate(NatrunClass* genericClass, int count,
                                                              NatrunClass* const* arguments);
    // A field laid out after the class's last one (or among its statics with the static attribute).
    // Null once the class has instances or subclasses.
    NATRUNBUILD_EXPORT NatrunClassField* natrunbuild_class_add_field(NatrunClass* klass, const char* name,
                                                                     const NatrunType* type, uint32_t flags);
    // A method; a null body makes it abstract (called through the overrides of subclasses).
    // `returnType` null means void; `parameterNames` may be null.
    NATRUNBUILD_EXPORT NatrunMethod* natrunbuild_class_add_method(NatrunClass* klass, const char* name,
                                                                  NatrunMethodBody body, uint32_t flags,
                                                                  const NatrunType* returnType, int parameterCount,
                                                                  const NatrunType* const* parameters,
                                                                  const char* const* parameterNames);
    NATRUNBUILD_EXPORT NatrunProperty* natrunbuild_class_add_property(NatrunClass* klass, const char* name,
                                                                      const NatrunMethod* getter,
                                                                      const NatrunMethod* setter);
    NATRUNBUILD_EXPORT void natrunbuild_class_add_attribute(NatrunClass* klass, NatrunClass* attributeClass);
    NATRUNBUILD_EXPORT void natrunbuild_method_add_attribute(NatrunMethod* method, NatrunClass* attributeClass);
    NATRUNBUILD_EXPORT void natrunbuild_field_add_attribute(NatrunClassField* field, NatrunClass* attributeClass);
    // An attribute whose instance gets field values after its constructor ran: a field of reference type
    // receives the type object of `typeValue`; any other field the low bytes of `number` (its size).
    // Values naming no field of the attribute class are ignored.
    struct NatrunAttributeValue
    {
        const char* field;
        int32_t number;
        NatrunClass* typeValue;
    };
    NATRUNBUILD_EXPORT void natrunbuild_class_add_attribute_with_values(NatrunClass* klass, NatrunClass* attributeClass,
                                                                        int count, const NatrunAttributeValue* values);
    // An attribute whose string fields get texts after its constructor ran (a null text leaves the
    // field null).
    struct NatrunAttributeText
    {
        const char* field;
        const char* text;
    };
    NATRUNBUILD_EXPORT void natrunbuild_class_add_attribute_with_texts(NatrunClass* klass, NatrunClass* attributeClass,
                                                                       int count, const NatrunAttributeText* texts);
    NATRUNBUILD_EXPORT void natrunbuild_method_add_attribute_with_values(NatrunMethod* method,
                                                                         NatrunClass* attributeClass, int count,
                                                                         const NatrunAttributeValue* values);
    NATRUNBUILD_EXPORT void natrunbuild_field_add_attribute_with_values(NatrunClassField* field,
                                                                        NatrunClass* attributeClass, int count,
                                                                        const NatrunAttributeValue* values);
    NATRUNBUILD_EXPORT void natrunbuild_image_set_entry_point(NatrunImage* image, const NatrunMethod* method);
    // A by-reference parameter type with ECMA-335 parameter attributes (In, Out).
    NATRUNBUILD_EXPORT const NatrunType* natrunbuild_type_by_reference(const NatrunType* type, uint32_t attributes);
    NATRUNBUILD_EXPORT const NatrunType* natrunbuild_type_pointer(const NatrunType* type);
    // The type with other attributes (a field's static attribute, a parameter's In or Out).
    NATRUNBUILD_EXPORT const NatrunType* natrunbuild_type_with_attributes(const NatrunType* type, uint32_t attributes);
    // The C++ function that an internal call was registered with, or null.
    NATRUNBUILD_EXPORT const void* natrunbuild_internal_call(const char* name);
}
