// Custom attributes: each class, method and field lists its attribute classes; constructing them
// makes one instance of each with its default constructor, then sets the field values recorded with
// the entry.
#include <cstring>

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

void AddAttributeWithValues(NatrunCustomAttrInfo& attributes, NatrunClass* attributeClass, int count,
                            const NatrunAttributeValue* values)
{
    if (attributeClass == nullptr)
        return;
    attributes.classes.push_back(attributeClass);
    attributes.values.resize(attributes.classes.size());
    Vector<NatrunAttributeFieldValue>& entry = attributes.values.back();
    for (int i = 0; i < count && values != nullptr; ++i)
    {
        if (values[i].field == nullptr)
            continue;
        NatrunAttributeFieldValue value;
        value.field = values[i].field;
        value.number = values[i].number;
        value.type = values[i].typeValue;
        entry.push_back(value);
    }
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
    {
        copy->classes = attributes.classes;
        copy->values = attributes.values;
    }
    return copy;
}

void SetFieldValue(NatrunObject* attribute, const NatrunAttributeFieldValue& value)
{
    NatrunClassField* field = natrun_class_get_field_from_name(attribute->klass, value.field.c_str());
    if (field == nullptr || (field->flags & kNatrunFieldAttributeStatic) != 0)
        return;
    char* slot = reinterpret_cast<char*>(attribute) + field->offset;
    if (IsReferenceType(field->type) && natrun_class_from_type(field->type) == State().classes.string)
    {
        NatrunObject* text = value.hasText ? NewStringFromUtf8(value.text.data(), value.text.size()) : nullptr;
        natrun_gc_wbarrier_set_field(attribute, reinterpret_cast<void**>(slot), text);
        return;
    }
    if (IsReferenceType(field->type))
    {
        NatrunObject* type = value.type != nullptr ? TypeObjectOf(value.type) : nullptr;
        natrun_gc_wbarrier_set_field(attribute, reinterpret_cast<void**>(slot), type);
        return;
    }
    uint32_t alignment = 1;
    const uint32_t size = ValueSizeOf(field->type, &alignment);
    std::memcpy(slot, &value.number, size < sizeof(value.number) ? size : sizeof(value.number));
}

// The instance of entry `index`, its field values set once its constructor ran without exception.
NatrunObject* Construct(const NatrunCustomAttrInfo& info, size_t index, NatrunException** exception)
{
    NatrunObject* attribute = natrun_object_new(info.classes[index]);
    if (attribute == nullptr)
        return nullptr;
    NatrunException* thrown = nullptr;
    natrun_runtime_object_init_exception(attribute, &thrown);
    if (thrown != nullptr)
    {
        if (exception != nullptr)
            *exception = thrown;
        return attribute;
    }
    if (index < info.values.size())
    {
        for (const NatrunAttributeFieldValue& value : info.values[index])
            SetFieldValue(attribute, value);
    }
    return attribute;
}
} // namespace

extern "C"
{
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
        for (size_t i = 0; i < info->classes.size(); ++i)
        {
            if (IsSubclassOf(info->classes[i], attributeClass, false))
                return Construct(*info, i, nullptr);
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
            elements[i] = Construct(*info, i, &thrown);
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
