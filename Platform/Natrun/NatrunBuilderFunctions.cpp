// The builder interface (NatrunBuilder.h) over the runtime's metadata makers.
#include <cstdio>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

using namespace natrun;

namespace
{
NatrunType* CopyType(const NatrunType* type)
{
    NatrunType* copy = CreateType();
    if (copy != nullptr)
        *copy = *type;
    return copy;
}
} // namespace

extern "C"
{
    NatrunImage* natrunbuild_image_new(const char* assemblyName)
    {
        if (!IsInitialized() || assemblyName == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        return CreateImage(assemblyName, nullptr);
    }

    NatrunClass* natrunbuild_class_new(NatrunImage* image, const char* nameSpace, const char* name, NatrunClass* parent,
                                       uint32_t flags)
    {
        if (!IsInitialized() || image == nullptr || name == nullptr)
            return nullptr;
        Runtime& runtime = State();
        std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
        const bool isInterface = (flags & kNatrunTypeAttributeInterface) != 0;
        if (parent == nullptr && !isInterface)
            parent = runtime.classes.object;
        return CreateClass(image, nameSpace, name, parent, flags);
    }

    void natrunbuild_class_set_declaring_type(NatrunClass* klass, NatrunClass* declaringType)
    {
        if (klass == nullptr || declaringType == nullptr || klass->declaringType != nullptr)
            return;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        klass->declaringType = declaringType;
        declaringType->nestedTypes.push_back(klass);
    }

    void natrunbuild_class_add_interface(NatrunClass* klass, NatrunClass* interfaceClass)
    {
        if (klass == nullptr || interfaceClass == nullptr)
            return;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        klass->interfaces.push_back(interfaceClass);
    }

    void natrunbuild_class_set_generic_parameter_count(NatrunClass* klass, int count)
    {
        if (klass == nullptr || count < 0 || klass->genericClass != nullptr)
            return;
        klass->genericParameterCount = count;
    }

    const NatrunType* natrunbuild_generic_parameter(NatrunClass* genericClass, int index)
    {
        if (genericClass == nullptr || index < 0 || index >= genericClass->genericParameterCount)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        // Each parameter is a class of its own, so that arrays of it have a class too.
        const char* names[] = {"T", "T1", "T2", "T3"};
        NatrunClass* parameter =
            CreateClass(genericClass->image, "", index < 4 ? names[index] : "Tn", nullptr, kNatrunTypeAttributePublic);
        if (parameter == nullptr)
            return nullptr;
        parameter->byValue.code = kNatrunTypeVar;
        parameter->byValue.genericParameter = index;
        parameter->thisArgument = parameter->byValue;
        return &parameter->byValue;
    }

    NatrunClass* natrunbuild_class_inflate(NatrunClass* genericClass, int count, NatrunClass* const* arguments)
    {
        return InflateClass(genericClass, count, arguments);
    }

    NatrunClassField* natrunbuild_class_add_field(NatrunClass* klass, const char* name, const NatrunType* type,
                                                  uint32_t flags)
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        return AddField(klass, name, type, flags);
    }

    NatrunMethod* natrunbuild_class_add_method(NatrunClass* klass, const char* name, NatrunMethodBody body,
                                               uint32_t flags, const NatrunType* returnType, int parameterCount,
                                               const NatrunType* const* parameters, const char* const* parameterNames)
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        if (body == nullptr)
            flags |= kNatrunMethodAttributeAbstract | kNatrunMethodAttributeVirtual;
        return AddMethod(klass, name, body, flags, returnType, parameterCount, parameters, parameterNames);
    }

    NatrunProperty* natrunbuild_class_add_property(NatrunClass* klass, const char* name, const NatrunMethod* getter,
                                                   const NatrunMethod* setter)
    {
        if (klass == nullptr || name == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        NatrunProperty* property = New<NatrunProperty>();
        if (property == nullptr)
            return nullptr;
        property->name = name;
        property->parent = klass;
        property->getter = getter;
        property->setter = setter;
        klass->properties.push_back(property);
        return property;
    }

    void natrunbuild_class_add_attribute(NatrunClass* klass, NatrunClass* attributeClass)
    {
        if (klass != nullptr && attributeClass != nullptr)
            klass->attributes.classes.push_back(attributeClass);
    }

    void natrunbuild_method_add_attribute(NatrunMethod* method, NatrunClass* attributeClass)
    {
        if (method != nullptr && attributeClass != nullptr)
            method->attributes.classes.push_back(attributeClass);
    }

    void natrunbuild_field_add_attribute(NatrunClassField* field, NatrunClass* attributeClass)
    {
        if (field != nullptr && attributeClass != nullptr)
            field->attributes.classes.push_back(attributeClass);
    }

    void natrunbuild_class_add_attribute_with_values(NatrunClass* klass, NatrunClass* attributeClass, int count,
                                                     const NatrunAttributeValue* values)
    {
        if (klass != nullptr)
            AddAttributeWithValues(klass->attributes, attributeClass, count, values);
    }

    void natrunbuild_class_add_attribute_with_texts(NatrunClass* klass, NatrunClass* attributeClass, int count,
                                                    const NatrunAttributeText* texts)
    {
        if (klass == nullptr || attributeClass == nullptr)
            return;
        AddAttributeWithValues(klass->attributes, attributeClass, 0, nullptr);
        Vector<NatrunAttributeFieldValue>& entry = klass->attributes.values.back();
        for (int i = 0; i < count && texts != nullptr; ++i)
        {
            if (texts[i].field == nullptr)
                continue;
            NatrunAttributeFieldValue value;
            value.field = texts[i].field;
            value.hasText = texts[i].text != nullptr;
            if (value.hasText)
                value.text = texts[i].text;
            entry.push_back(value);
        }
    }

    void natrunbuild_method_add_attribute_with_values(NatrunMethod* method, NatrunClass* attributeClass, int count,
                                                      const NatrunAttributeValue* values)
    {
        if (method != nullptr)
            AddAttributeWithValues(method->attributes, attributeClass, count, values);
    }

    void natrunbuild_field_add_attribute_with_values(NatrunClassField* field, NatrunClass* attributeClass, int count,
                                                     const NatrunAttributeValue* values)
    {
        if (field != nullptr)
            AddAttributeWithValues(field->attributes, attributeClass, count, values);
    }

    void natrunbuild_image_set_entry_point(NatrunImage* image, const NatrunMethod* method)
    {
        if (image != nullptr)
            image->entryPoint = method;
    }

    const NatrunType* natrunbuild_type_by_reference(const NatrunType* type, uint32_t attributes)
    {
        if (type == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        NatrunType* reference = CopyType(type);
        if (reference != nullptr)
        {
            reference->byRef = true;
            reference->attributes = attributes;
        }
        return reference;
    }

    const NatrunType* natrunbuild_type_pointer(const NatrunType* type)
    {
        if (type == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        NatrunType* pointer = CreateType();
        if (pointer != nullptr)
        {
            pointer->code = kNatrunTypePointer;
            pointer->element = type;
        }
        return pointer;
    }

    const NatrunType* natrunbuild_type_with_attributes(const NatrunType* type, uint32_t attributes)
    {
        if (type == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        NatrunType* copy = CopyType(type);
        if (copy != nullptr)
            copy->attributes = attributes;
        return copy;
    }

    const void* natrunbuild_internal_call(const char* name)
    {
        return natrun_resolve_icall(name);
    }
}
