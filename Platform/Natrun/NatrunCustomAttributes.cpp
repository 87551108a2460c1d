// Custom attributes: each class, method and field lists its attribute classes; constructing them
// makes one instance of each with its default constructor.
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
bool HasAttribute(const NatrunCustomAttrInfo& attributes, const NatrunClass* attributeClass)
{
    for (const NatrunClass* klass : attributes.classes)
    {
        if (IsSubclassOf(klass, attributeClass, false))
            return true;
    }
    return false;
}
} // namespace natrun

using namespace natrun;

namespace
{
// A copy for the caller, who releases it with natrun_custom_attrs_free; null when there are none.
NatrunCustomAttrInfo* CopyOf(const NatrunCustomAttrInfo& attributes)
{
    if (attributes.classes.empty())
        return nullptr;
    NatrunCustomAttrInfo* copy = New<NatrunCustomAttrInfo>();
    if (copy != nullptr)
        copy->classes = attributes.classes;
    return copy;
}

NatrunObject* Construct(NatrunClass* klass, NatrunException** exception)
{
    NatrunObject* attribute = natrun_object_new(klass);
    if (attribute != nullptr)
        natrun_runtime_object_init_exception(attribute, exception);
    return attribute;
}
} // namespace

extern "C" {
NatrunCustomAttrInfo* natrun_custom_attrs_from_class(NatrunClass* klass)
{
    return klass != nullptr ? CopyOf(klass->attributes) : nullptr;
}

NatrunCustomAttrInfo* natrun_custom_attrs_from_method(const NatrunMethod* method)
{
    return method != nullptr ? CopyOf(method->attributes) : nullptr;
}

NatrunCustomAttrInfo* natrun_custom_attrs_from_field(NatrunClassField* field)
{
    return field != nullptr ? CopyOf(field->attributes) : nullptr;
}

NatrunObject* natrun_custom_attrs_get_attr(NatrunCustomAttrInfo* info, NatrunClass* attributeClass)
{
    if (info == nullptr)
        return nullptr;
    for (NatrunClass* klass : info->classes)
    {
        if (IsSubclassOf(klass, attributeClass, false))
            return Construct(klass, nullptr);
    }
    return nullptr;
}

bool natrun_custom_attrs_has_attr(NatrunCustomAttrInfo* info, NatrunClass* attributeClass)
{
    return info != nullptr && HasAttribute(*info, attributeClass);
}

NatrunArray* natrun_custom_attrs_construct(NatrunCustomAttrInfo* info, NatrunException** exception)
{
    const size_t count = info != nullptr ? info->classes.size() : 0;
    NatrunArray* array = natrun_array_new(State().classes.attribute, count);
    if (array == nullptr)
        return nullptr;
    NatrunObject** elements = static_cast<NatrunObject**>(ArrayData(array));
    for (size_t i = 0; i < count; ++i)
    {
        NatrunException* thrown = nullptr;
        elements[i] = Construct(info->classes[i], &thrown);
        if (thrown != nullptr)
        {
            if (exception != nullptr)
                *exception = thrown;
            return nullptr;
        }
    }
    return array;
}

void natrun_custom_attrs_free(NatrunCustomAttrInfo* info)
{
    Delete(info);
}
}
