#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

using namespace NatrunBinding;

namespace ManagedAttributeManager
{
int GetDefaultExecutionOrder(ScriptingClassPtr klass)
{
    ScriptingClassPtr attributeClass = GetCoreScriptingClasses().defaultExecutionOrder;
    if (klass == nullptr || attributeClass == nullptr)
        return 0;
    ScriptingFieldPtr order = scripting_class_get_field_from_name(attributeClass, "m_Order");
    if (order == nullptr)
        return 0;
    NatrunCustomAttrInfo* attributes = natrun_custom_attrs_from_class(klass);
    if (attributes == nullptr)
        return 0;
    int value = 0;
    if (NatrunObject* attribute = natrun_custom_attrs_get_attr(attributes, attributeClass))
        scripting_field_get_value(ScriptingObjectPtr(attribute), order, &value);
    natrun_custom_attrs_free(attributes);
    return value;
}
} // namespace ManagedAttributeManager
