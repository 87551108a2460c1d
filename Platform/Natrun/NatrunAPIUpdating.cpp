// The managed side of moved and renamed types: the attributes System.ObsoleteAttribute (the class
// that replaces an old one in its "replacement" type field) and
// OxlenEngine.Scripting.APIUpdating.MovedFromAttribute (a class's former assembly, namespace and
// class name in its three string fields, null where that part did not change), and the two
// helpers of OxlenEngine._Scripting.APIUpdating.APIUpdaterRuntimeHelpers that read them for native
// code. Each helper takes a type object and three out strings and answers whether the attribute
// has something to say.
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kPublicSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;

NatrunObject* Nothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

NatrunObject* BoxBool(bool value)
{
    return natrun_value_box(State().classes.boolean, &value);
}

// The attribute's instance on the class of the type object, or null.
NatrunObject* AttributeOf(void* typeObject, const char* nameSpace, const char* name, const NatrunImage* image)
{
    NatrunClass* klass = typeObject != nullptr ? natrun_class_from_system_type(static_cast<NatrunObject*>(typeObject))
                                               : nullptr;
    NatrunClass* attributeClass = FindClass(image, nameSpace, name);
    if (klass == nullptr || attributeClass == nullptr)
        return nullptr;
    NatrunCustomAttrInfo* info = natrun_custom_attrs_from_class(klass);
    if (info == nullptr)
        return nullptr;
    NatrunObject* attribute = natrun_custom_attrs_get_attr(info, attributeClass);
    natrun_custom_attrs_free(info);
    return attribute;
}

NatrunObject* ReferenceField(NatrunObject* object, const char* name)
{
    NatrunObject* value = nullptr;
    natrun_field_get_value(object, natrun_class_get_field_from_name(object->klass, name), &value);
    return value;
}

void SetOut(void* slot, NatrunObject* value)
{
    natrun_gc_wbarrier_set_field(nullptr, static_cast<void**>(slot), value);
}

NatrunObject* Text(const String& text)
{
    return reinterpret_cast<NatrunObject*>(NewStringFromUtf8(text.data(), text.size()));
}

NatrunObject* GetMovedFromAttributeDataForType(const NatrunMethod*, void*, void** arguments)
{
    const NatrunImage* engine = nullptr;
    for (const NatrunImage* image : State().images)
    {
        if (image->name == "OxlenEngine")
            engine = image;
    }
    NatrunObject* attribute =
        engine != nullptr ? AttributeOf(arguments[0], "OxlenEngine.Scripting.APIUpdating", "MovedFromAttribute", engine)
                          : nullptr;
    if (attribute == nullptr)
        return BoxBool(false);
    SetOut(arguments[1], ReferenceField(attribute, "sourceAssembly"));
    SetOut(arguments[2], ReferenceField(attribute, "sourceNamespace"));
    SetOut(arguments[3], ReferenceField(attribute, "sourceClassName"));
    return BoxBool(true);
}

NatrunObject* GetObsoleteTypeRedirection(const NatrunMethod*, void*, void** arguments)
{
    NatrunObject* attribute = AttributeOf(arguments[0], "System", "ObsoleteAttribute", State().corlib);
    NatrunObject* typeObject = attribute != nullptr ? ReferenceField(attribute, "replacement") : nullptr;
    NatrunClass* replacement = typeObject != nullptr ? natrun_class_from_system_type(typeObject) : nullptr;
    if (replacement == nullptr)
        return BoxBool(false);
    const NatrunClass* outermost = replacement;
    while (outermost->declaringType != nullptr)
        outermost = outermost->declaringType;
    SetOut(arguments[1], Text(replacement->image->name));
    SetOut(arguments[2], Text(outermost->nameSpace));
    const String full = FullName(replacement);
    const size_t prefix = outermost->nameSpace.empty() ? 0 : outermost->nameSpace.size() + 1;
    SetOut(arguments[3], Text(full.substr(prefix)));
    return BoxBool(true);
}

NatrunClass* CreateAttribute(NatrunImage* image, const char* nameSpace, const char* name)
{
    NatrunClass* attribute = CreateClass(image, nameSpace, name, State().classes.attribute, kPublicSealed);
    AddMethod(attribute, ".ctor", Nothing, kNatrunMethodAttributePublic, nullptr, 0, nullptr, nullptr);
    return attribute;
}
} // namespace

void CreateAPIUpdatingClasses(NatrunImage* coreModule, NatrunImage* engine)
{
    const CorlibClasses& classes = State().classes;
    const NatrunType* string = &classes.string->byValue;
    NatrunClass* obsolete = CreateAttribute(State().corlib, "System", "ObsoleteAttribute");
    AddField(obsolete, "replacement", &FindClass(State().corlib, "System", "Type")->byValue,
             kNatrunFieldAttributePublic);
    NatrunClass* movedFrom = CreateAttribute(engine, "OxlenEngine.Scripting.APIUpdating", "MovedFromAttribute");
    for (const char* field : {"sourceAssembly", "sourceNamespace", "sourceClassName"})
        AddField(movedFrom, field, string, kNatrunFieldAttributePublic);

    NatrunClass* helpers =
        CreateClass(coreModule, "OxlenEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers", classes.object,
                    kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed | kNatrunTypeAttributeAbstract);
    NatrunType* outObject = CreateType();
    *outObject = classes.object->byValue;
    outObject->byRef = true;
    outObject->attributes = kNatrunParamAttributeOut;
    const NatrunType* parameters[] = {&classes.object->byValue, outObject, outObject, outObject};
    const char* names[] = {"type", "assembly", "nameSpace", "className"};
    const uint32_t flags = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
    AddMethod(helpers, "GetMovedFromAttributeDataForType", GetMovedFromAttributeDataForType, flags,
              &classes.boolean->byValue, 4, parameters, names);
    AddMethod(helpers, "GetObsoleteTypeRedirection", GetObsoleteTypeRedirection, flags, &classes.boolean->byValue, 4,
              parameters, names);
}
} // namespace natrun
