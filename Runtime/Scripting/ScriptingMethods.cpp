// Method lookup by name on managed classes.
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace Scripting
{
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_method_from_name(klass, name, -1) : nullptr;
}

ScriptingMethodPtr GetMethod(const char* assembly, const char* nameSpace, const char* className, const char* name)
{
    return GetMethod(scripting_class_from_fullname(assembly, nameSpace, className), name);
}

ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name,
                                              ScriptingMethodFiltering::MethodSearchFilter filter)
{
    // The search itself goes on to the parents unless the filter says otherwise.
    return klass != nullptr ? scripting_class_get_method_from_name_filter(klass, name, -1, filter, nullptr) : nullptr;
}

ScriptingMethodPtr GetOverrideMethodOnly(const char* name, ScriptingClassPtr start, ScriptingClassPtr stop)
{
    for (ScriptingClassPtr current = start; current != nullptr && current != stop;
         current = scripting_class_get_parent(current))
    {
        if (ScriptingMethodPtr method = scripting_class_get_method_from_name_filter(
                current, name, -1, ScriptingMethodFiltering::kDontSearchBaseClasses, nullptr))
            return method;
    }
    return nullptr;
}

ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr start, ScriptingClassPtr stop)
{
    ScriptingClassPtr current = start;
    while (current != nullptr && current != stop && scripting_class_is_generic(current))
        current = scripting_class_get_parent(current);
    return current;
}
} // namespace Scripting
