// Type queries of the unsafe utilities, and managed descriptions of native enums.
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
bool IsStaticField(ScriptingFieldPtr field)
{
    return (scripting_field_get_flags(field) & kNatrunFieldAttributeStatic) != 0;
}

ScriptingArrayPtr NewStringArray(uint64_t count, const char* const* texts)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), static_cast<uintptr_t>(count));
    for (uint64_t i = 0; texts != nullptr && i < count; ++i)
    {
        if (texts[i] != nullptr)
            Scripting::SetScriptingArrayStringElementImpl(array, static_cast<int>(i), scripting_string_new(texts[i]));
    }
    return array;
}
} // namespace

namespace Scripting
{
bool IsUnmanagedPrimitiveTypeCode(int typeCode)
{
    // The native unsigned integer counts as much as the signed one.
    return (typeCode >= kNatrunTypeBoolean && typeCode <= kNatrunTypeR8) || typeCode == kNatrunTypePointer ||
           typeCode == kNatrunTypeIntPtr || typeCode == kNatrunTypeUIntPtr;
}

bool IsUnmanaged(ScriptingTypePtr type)
{
    if (IsUnmanagedPrimitiveTypeCode(scripting_type_get_type(type)))
        return true;
    ScriptingClassPtr klass = scripting_class_from_type(type);
    if (!scripting_class_is_valuetype(klass))
        return false;
    if (scripting_class_is_blittable(klass))
        return true;
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = scripting_class_iterate_fields(klass, &iterator))
    {
        if (!IsStaticField(field) && !IsUnmanaged(scripting_field_get_type(field)))
            return false;
    }
    return true;
}

int GetScriptingTypeFlags(ScriptingTypePtr type)
{
    if (IsUnmanagedPrimitiveTypeCode(scripting_type_get_type(type)))
        return kScriptingTypeFlagsNone;
    ScriptingClassPtr klass = scripting_class_from_type(type);
    if (!scripting_class_is_valuetype(klass))
        return kScriptingTypeFlagsHasReference;
    ScriptingClassPtr nativeContainer = GetCoreScriptingClasses().nativeContainerAttribute;
    if (nativeContainer != nullptr && scripting_class_has_attribute(klass, nativeContainer))
        return kScriptingTypeFlagsHasNativeContainer;
    int flags = kScriptingTypeFlagsNone;
    void* iterator = nullptr;
    while (ScriptingFieldPtr field = scripting_class_iterate_fields(klass, &iterator))
    {
        if (!IsStaticField(field))
            flags |= GetScriptingTypeFlags(scripting_field_get_type(field));
    }
    return flags;
}

bool IsValidNativeContainerElementType(ScriptingTypePtr type)
{
    return GetScriptingTypeFlags(type) == kScriptingTypeFlagsNone;
}

bool IsSystemCollectionsGenericDictionary(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(scripting_class_get_name(klass), "Dictionary`2") == 0 &&
           scripting_class_get_image(klass) == scripting_get_corlib();
}

ScriptingObjectPtr CreateEnumInfoFromNativeEnum(const EnumTraits::ReflectionInfo& info)
{
    const uint64_t valueCount = info.values != nullptr ? info.count : 0;
    ScriptingArrayPtr values =
        scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), static_cast<uintptr_t>(valueCount));
    for (uint64_t i = 0; i < valueCount; ++i)
        *static_cast<int*>(scripting_array_element_ptr(values, static_cast<int>(i), sizeof(int))) = info.values[i];

    ScriptingInvocation invocation(GetCoreScriptingClasses().enumInfoCreateEnumInfoFromNativeEnum);
    invocation.Arguments().AddArray(NewStringArray(info.count, info.names));
    invocation.Arguments().AddArray(values);
    invocation.Arguments().AddArray(NewStringArray(info.count, info.annotations));
    invocation.Arguments().AddBoolean(info.isFlags);
    ScriptingExceptionPtr exception;
    return invocation.InvokeChecked(&exception);
}
} // namespace Scripting
