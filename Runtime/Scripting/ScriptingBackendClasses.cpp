// The scripting layer's object layout, class and method functions, and the method search.
#include <cstring>

#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

using namespace NatrunBinding;

int scripting_object_header_size()
{
    return natrun_object_header_size();
}

int scripting_array_object_header_size()
{
    return natrun_array_object_header_size();
}

int scripting_array_length_offset_in_array_object_header()
{
    return natrun_offset_of_array_length_in_array_object_header();
}

int scripting_array_bounds_offset_in_array_object_header()
{
    return natrun_offset_of_array_bounds_in_array_object_header();
}

int scripting_object_allocation_granularity()
{
    return natrun_allocation_granularity();
}

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return natrun_class_from_name(image, nameSpace, name);
}

ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type)
{
    return natrun_class_from_type(type);
}

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr typeObject)
{
    return typeObject != nullptr ? natrun_class_from_system_type(typeObject) : nullptr;
}

ScriptingSystemTypeObjectPtr scripting_class_get_object(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingTypePtr type = natrun_class_get_type(klass);
    if (type == nullptr)
        return nullptr;
    ScriptingSystemTypeObjectPtr result = nullptr;
    natrun_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(&result), natrun_type_get_object(type));
    return result;
}

ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass)
{
    return natrun_class_get_type(klass);
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return natrun_class_get_name(klass);
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return natrun_class_get_namespace(klass);
}

const char* scripting_class_get_assemblyname(ScriptingClassPtr klass)
{
    return natrun_class_get_assemblyname(klass);
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return natrun_class_get_parent(klass);
}

ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass)
{
    return natrun_class_get_declaring_type(klass);
}

ScriptingClassPtr scripting_class_get_element_class(ScriptingClassPtr klass)
{
    return natrun_class_get_element_class(klass);
}

ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass)
{
    return natrun_class_get_image(klass);
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return natrun_class_is_subclass_of(klass, base, true);
}

bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return natrun_class_has_parent(klass, parent);
}

bool scripting_class_is_valuetype(ScriptingClassPtr klass)
{
    return natrun_class_is_valuetype(klass);
}

bool scripting_class_is_blittable(ScriptingClassPtr klass)
{
    return natrun_class_is_blittable(klass);
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return natrun_class_is_enum(klass);
}

bool scripting_class_is_abstract(ScriptingClassPtr klass)
{
    return natrun_class_is_abstract(klass);
}

bool scripting_class_is_interface(ScriptingClassPtr klass)
{
    return natrun_class_is_interface(klass);
}

bool scripting_class_is_generic(ScriptingClassPtr klass)
{
    return natrun_class_is_generic(klass);
}

bool scripting_class_is_inflated(ScriptingClassPtr klass)
{
    return natrun_class_is_inflated(klass);
}

bool scripting_class_is_open_constructed_type(ScriptingClassPtr)
{
    return false;
}

bool scripting_class_has_failure(ScriptingClassPtr)
{
    return false;
}

int32_t scripting_class_instance_size(ScriptingClassPtr klass)
{
    return natrun_class_instance_size(klass);
}

uint32_t scripting_class_get_data_size(ScriptingClassPtr klass)
{
    return natrun_class_get_data_size(klass);
}

int scripting_class_array_element_size(ScriptingClassPtr klass)
{
    return natrun_class_array_element_size(klass);
}

int scripting_class_get_rank(ScriptingClassPtr klass)
{
    return natrun_class_get_rank(klass);
}

int scripting_class_get_flags(ScriptingClassPtr klass)
{
    return natrun_class_get_flags(klass);
}

ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    return natrun_class_enum_basetype(klass);
}

bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return natrun_class_has_attribute(klass, attributeClass);
}

namespace
{
// Appends every member of the class in the runtime's order (iterator protocol).
template <typename Member>
void AppendMembers(ScriptingClassPtr klass, Member (*next)(NatrunClass*, void**), std::vector<Member>& members)
{
    void* iterator = nullptr;
    while (Member member = next(klass, &iterator))
        members.push_back(member);
}
} // namespace

void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods)
{
    AppendMembers(klass, natrun_class_get_methods, methods);
}

ScriptingMethodPtr scripting_class_get_methods_iter(ScriptingClassPtr klass, void** iterator)
{
    return natrun_class_get_methods(klass, iterator);
}

void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    AppendMembers(klass, natrun_class_get_fields, fields);
}

ScriptingFieldPtr scripting_class_iterate_fields(ScriptingClassPtr klass, void** iterator)
{
    return natrun_class_get_fields(klass, iterator);
}

void scripting_class_get_nested_types(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& classes)
{
    AppendMembers(klass, natrun_class_get_nested_types, classes);
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    return natrun_class_get_field_from_name(klass, name);
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount)
{
    return scripting_class_get_method_from_name_filter(klass, name, argumentCount, ScriptingMethodFiltering::kAnyMethod,
                                                       nullptr);
}

namespace
{
bool ParametersMatch(ScriptingMethodPtr method, int argumentCount, const ScriptingTypePtr* argumentTypes)
{
    if (argumentCount == -1)
        return true;
    if (static_cast<int>(natrun_method_get_param_count(method)) != argumentCount)
        return false;
    if (argumentTypes == nullptr)
        return true;
    for (int i = 0; i < argumentCount; ++i)
    {
        if (!natrun_type_equals(natrun_method_get_param(method, static_cast<uint32_t>(i)), argumentTypes[i]))
            return false;
    }
    return true;
}
} // namespace

ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argumentCount,
                                                               ScriptingMethodFiltering::MethodSearchFilter filter,
                                                               const ScriptingTypePtr* argumentTypes)
{
    using namespace ScriptingMethodFiltering;
    // Base classes are searched by name and count only, as a loop over the hierarchy.
    for (ScriptingClassPtr current = klass; current != nullptr; current = natrun_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (ScriptingMethodPtr method = natrun_class_get_methods(current, &iterator))
        {
            if (std::strcmp(natrun_method_get_name(method), name) != 0)
                continue;
            if (!ParametersMatch(method, argumentCount, argumentTypes))
                continue;
            if (natrun_method_is_generic(method) && !natrun_method_is_inflated(method))
                continue;
            if (FilterOnSignature(filter) &&
                !MethodDescriptionMatchesSearchFilter(filter, natrun_method_is_instance(method),
                                                      static_cast<int>(natrun_method_get_param_count(method))))
                continue;
            return method;
        }
        if ((filter & kDontSearchBaseClasses) != 0)
            return nullptr;
        argumentTypes = nullptr;
    }
    return nullptr;
}

void scripting_class_for_each(void (*callback)(ScriptingClassPtr klass, void* user), void* user)
{
    natrun_class_for_each(callback, user);
}

void scripting_class_set_oxlenclassinformation(ScriptingClassPtr klass, const void* type)
{
    natrun_class_set_userdata(klass, const_cast<void*>(type));
}

size_t scripting_type_object_get_blittable_struct_sizeof(ScriptingSystemTypeObjectPtr typeObject)
{
    ScriptingClassPtr klass = natrun_class_from_system_type(typeObject);
    return static_cast<size_t>(natrun_class_instance_size(klass) - natrun_object_header_size());
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return natrun_method_get_name(method);
}

ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method)
{
    return natrun_method_get_class(method);
}

int scripting_method_get_argument_count(ScriptingMethodPtr method)
{
    return static_cast<int>(natrun_method_get_param_count(method));
}

ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index)
{
    return natrun_method_get_param(method, static_cast<uint32_t>(index));
}

ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method)
{
    return natrun_method_get_return_type(method);
}

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return natrun_method_has_attribute(method, attributeClass);
}

bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    return natrun_method_is_instance(method);
}

ScriptingMethodPtr scripting_method_get_from_reflection(ScriptingObjectPtr methodObject)
{
    return natrun_method_get_from_reflection(methodObject.GetBackendPointer());
}

ScriptingMethodPtr scripting_produce_method_from_backend(ScriptingMethodPtr method)
{
    return method;
}
