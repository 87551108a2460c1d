// The scripting layer's objects, fields, types, strings and arrays, and the list and enum helpers.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/UTF8.h"

using namespace NatrunBinding;

namespace
{
// Every managed reference handed out is stored through the write barrier first.
template <typename Reference, typename Pointer>
Reference StoreReference(Pointer pointer)
{
    Reference reference;
    natrun_gc_wbarrier_set_field(nullptr, reference.GetSlot(), reinterpret_cast<NatrunObject*>(pointer));
    return reference;
}

constexpr int kReferenceElementSize = sizeof(void*);
// A conversion buffer of at most this many bytes lives on the stack (499 code units).
constexpr size_t kStackConversionBytes = 1999;

char* ArrayElement(ScriptingArrayPtr array, int index, int elementSize)
{
    return reinterpret_cast<char*>(array.GetBackendPointer()) + kNatrunArrayHeaderSize +
           static_cast<ptrdiff_t>(index) * elementSize;
}

ScriptingArrayPtr NewMultiDimensionalArray(ScriptingClassPtr elementClass, uint32_t rank, uintptr_t* lengths)
{
    ScriptingClassPtr arrayClass = natrun_array_class_get(elementClass, rank);
    return StoreReference<ScriptingArrayPtr>(natrun_array_new_full(arrayClass, lengths, nullptr));
}
} // namespace

ScriptingStringPtr ScriptingObjectPtr::ToScriptingString() const
{
    return StoreReference<ScriptingStringPtr>(m_Pointer);
}

ScriptingObjectPtr ScriptingStringPtr::ToScriptingObject() const
{
    return StoreReference<ScriptingObjectPtr>(m_Pointer);
}

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    return StoreReference<ScriptingObjectPtr>(natrun_object_new(klass));
}

ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* value)
{
    return StoreReference<ScriptingObjectPtr>(natrun_value_box(klass, value));
}

void* scripting_object_unbox(ScriptingObjectPtr object)
{
    return natrun_object_unbox(object.GetBackendPointer());
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object)
{
    return natrun_object_get_class(object.GetBackendPointer());
}

ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return natrun_object_get_virtual_method(object.GetBackendPointer(), method);
}

uint32_t scripting_object_get_size(ScriptingObjectPtr object)
{
    return natrun_object_get_size(object.GetBackendPointer());
}

ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object)
{
    return ScriptingArrayPtr(object.GetBackendPointer());
}

const char* scripting_field_get_name(ScriptingFieldPtr field)
{
    return natrun_field_get_name(field);
}

int scripting_field_get_flags(ScriptingFieldPtr field)
{
    return natrun_field_get_flags(field);
}

ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field)
{
    return natrun_field_get_parent(field);
}

size_t scripting_field_get_offset(ScriptingFieldPtr field)
{
    return natrun_field_get_offset(field);
}

ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field)
{
    return natrun_field_get_type(field);
}

bool scripting_field_is_literal(ScriptingFieldPtr field)
{
    return natrun_field_is_literal(field);
}

void scripting_field_get_value(ScriptingObjectPtr object, ScriptingFieldPtr field, void* destination)
{
    natrun_field_get_value(object.GetBackendPointer(), field, destination);
}

bool scripting_field_has_attribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return natrun_field_has_attribute(field, attributeClass);
}

ScriptingFieldPtr scripting_field_from_reflectionfieldinstance(ScriptingObjectPtr fieldObject)
{
    ScriptingFieldPtr field;
    std::memcpy(&field, reinterpret_cast<const char*>(fieldObject.GetBackendPointer()) + 24, sizeof(field));
    return field;
}

int scripting_type_get_type(ScriptingTypePtr type)
{
    return natrun_type_get_type(type);
}

ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type)
{
    return natrun_type_get_class_or_element_class(type);
}

bool scripting_type_is_byref(ScriptingTypePtr type)
{
    return natrun_type_is_byref(type);
}

bool scripting_type_is_static(ScriptingTypePtr type)
{
    return natrun_type_is_static(type);
}

bool scripting_type_is_pointer_type(ScriptingTypePtr type)
{
    return natrun_type_is_pointer_type(type);
}

bool scripting_type_is_in(ScriptingTypePtr type)
{
    return natrun_type_is_byref(type) && (natrun_type_get_attrs(type) & kNatrunParamAttributeIn) != 0;
}

bool scripting_type_is_out(ScriptingTypePtr type)
{
    return natrun_type_is_byref(type) && (natrun_type_get_attrs(type) & kNatrunParamAttributeOut) != 0;
}

char* scripting_type_get_name(ScriptingTypePtr type)
{
    return natrun_type_get_name(type);
}

void scripting_type_get_name_chunked(ScriptingTypePtr type, void (*callback)(const char* chunk, void* user), void* user)
{
    natrun_type_get_name_chunked(type, callback, user);
}

core::string scripting_type_get_assembly_qualified_name(ScriptingTypePtr type)
{
    char* name = natrun_type_get_assembly_qualified_name(type);
    core::string result(name != nullptr ? name : "");
    natrun_free(name);
    return result;
}

ScriptingStringPtr scripting_string_new(const char* utf8)
{
    return StoreReference<ScriptingStringPtr>(natrun_string_new_wrapper(utf8));
}

ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length)
{
    return StoreReference<ScriptingStringPtr>(natrun_string_new_len(utf8, length));
}

const uint16_t* scripting_string_chars(ScriptingStringPtr string)
{
    return natrun_string_chars(string.GetBackendPointer());
}

int scripting_string_length(ScriptingStringPtr string)
{
    return natrun_string_length(string.GetBackendPointer());
}

core::string scripting_cpp_string_for(ScriptingStringPtr string)
{
    if (string == nullptr)
        return core::string(kMemTempAlloc);
    const size_t units = static_cast<size_t>(natrun_string_length(string.GetBackendPointer()));
    if (units == 0)
        return core::string(kMemTempAlloc);
    const size_t bytes = units * 4;
    uint8_t stackBuffer[kStackConversionBytes];
    uint8_t* buffer =
        bytes <= kStackConversionBytes ? stackBuffer : static_cast<uint8_t*>(OXLEN_MALLOC(kMemTempAlloc, bytes));
    size_t converted = 0;
    ConvertUTF16toUTF8(natrun_string_chars(string.GetBackendPointer()), units, buffer, converted);
    core::string result(reinterpret_cast<const char*>(buffer), converted, kMemTempAlloc);
    if (buffer != stackBuffer)
        OXLEN_FREE(kMemTempAlloc, buffer);
    return result;
}

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int, uintptr_t length)
{
    return StoreReference<ScriptingArrayPtr>(natrun_array_new(elementClass, length));
}

ScriptingArrayPtr natrun_array_new_2d(uintptr_t length0, uintptr_t length1, ScriptingClassPtr elementClass)
{
    uintptr_t lengths[] = {length0, length1};
    return NewMultiDimensionalArray(elementClass, 2, lengths);
}

ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, int, uintptr_t length0, uintptr_t length1)
{
    return natrun_array_new_2d(length0, length1, elementClass);
}

ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, int, uintptr_t length0, uintptr_t length1,
                                         uintptr_t length2)
{
    uintptr_t lengths[] = {length0, length1, length2};
    return NewMultiDimensionalArray(elementClass, 3, lengths);
}

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank)
{
    return natrun_array_class_get(elementClass, static_cast<uint32_t>(rank));
}

uint32_t scripting_array_length(ScriptingArrayPtr array)
{
    return natrun_array_length(reinterpret_cast<NatrunArray*>(array.GetBackendPointer()));
}

uint32_t scripting_array_length_safe(ScriptingArrayPtr array)
{
    return array == nullptr ? 0 : scripting_array_length(array);
}

int scripting_array_element_size(ScriptingClassPtr arrayClass)
{
    return natrun_array_element_size(arrayClass);
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize)
{
    return ArrayElement(array, index, elementSize);
}

namespace Scripting
{
void* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array)
{
    return ArrayElement(array, 0, kReferenceElementSize);
}

void* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index)
{
    return ArrayElement(array, index, kReferenceElementSize);
}

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return ScriptingObjectPtr(*reinterpret_cast<NatrunObject**>(ArrayElement(array, index, kReferenceElementSize)));
}

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    natrun_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(ArrayElement(array, index, kReferenceElementSize)),
                                 value.GetBackendPointer());
}

void* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index)
{
    return ArrayElement(array, index, kReferenceElementSize);
}

ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return ScriptingStringPtr(*reinterpret_cast<NatrunString**>(ArrayElement(array, index, kReferenceElementSize)));
}

void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value)
{
    natrun_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(ArrayElement(array, index, kReferenceElementSize)),
                                 reinterpret_cast<NatrunObject*>(value.GetBackendPointer()));
}

bool IsSystemCollectionsGenericList(ScriptingClassPtr klass)
{
    const char* name = natrun_class_get_name(klass);
    return name != nullptr && std::strcmp(name, "List`1") == 0 && natrun_class_get_image(klass) == natrun_get_corlib();
}

ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass)
{
    if (!IsSystemCollectionsGenericList(klass))
        return nullptr;
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = natrun_class_get_fields(klass, &iterator))
    {
        if (natrun_field_get_offset(field) == 16)
            return field;
    }
    return nullptr;
}

core::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field)
{
    ScriptingClassPtr typeClass = natrun_class_from_type(natrun_field_get_type(field));
    char* typeName = natrun_type_get_name(natrun_class_get_type(typeClass));
    core::string message =
        Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
               natrun_field_get_name(field), natrun_class_get_name(natrun_field_get_parent(field)));
    natrun_free(typeName);
    return message;
}
} // namespace Scripting

core::string scripting_icall_string_to_utf8(ScriptingStringPtr string)
{
    if (string == nullptr)
        return core::string(kMemTempAlloc);
    const int units = natrun_string_length(string.GetBackendPointer());
    const uint16_t* chars = natrun_string_chars(string.GetBackendPointer());
    // The string's embedded storage holds 24 bytes: pure ASCII that fits is copied byte by byte.
    constexpr int kEmbeddedCapacity = 24;
    if (units <= kEmbeddedCapacity)
    {
        core::string ascii(kMemTempAlloc);
        ascii.resize(static_cast<size_t>(units));
        if (FastTestAndConvertUtf16ToAscii(&*ascii.begin(), chars, units))
            return ascii;
    }
    return scripting_cpp_string_for(string);
}

void scripting_gc_wbarrier_set_field(ScriptingObjectPtr owner, void** slot, ScriptingObjectPtr value)
{
    natrun_gc_wbarrier_set_field(owner.GetBackendPointer(), slot, value.GetBackendPointer());
}
