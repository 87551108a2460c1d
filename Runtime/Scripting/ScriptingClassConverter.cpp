#include "Runtime/Scripting/ScriptingClassConverter.h"

#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace ScriptingClassConverter
{
void ToFullFQN(ScriptingClassPtr klass, core::string& className, core::string& nameSpace, core::string& assemblyName)
{
    if (klass == nullptr)
        return;
    className = scripting_class_get_name(klass);
    nameSpace = scripting_class_get_namespace(klass);
    assemblyName = scripting_class_get_assemblyname(klass);
    core::string prefix;
    for (ScriptingClassPtr outer = scripting_class_get_declaring_type(klass); outer != nullptr;
         outer = scripting_class_get_declaring_type(outer))
    {
        nameSpace = scripting_class_get_namespace(outer);
        core::string joined(scripting_class_get_name(outer));
        if (!prefix.empty())
        {
            joined += "/";
            joined += prefix;
        }
        prefix = joined;
    }
    if (!prefix.empty())
    {
        prefix += "/";
        prefix += className;
        className = prefix;
    }
}
} // namespace ScriptingClassConverter
