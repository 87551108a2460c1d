// The classes of the JSON tests, in namespace JSONTests of "ScriptTests.dll": gradient fields, a
// callback receiver whose OnBeforeSerialize changes what is written (JSONTests.Events.Take returns
// and forgets what its callbacks recorded), and a class nested in another, held by reference.
#include "Runtime/Mono/Tests/Fixtures/JSONTestClasses.h"

#include <string>

#include "Platform/Natrun/NatrunExports.h"

namespace
{
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;
constexpr uint32_t kVirtual = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;

std::string s_Events;

const NatrunType* TypeOf(NatrunClass* klass)
{
    return natrun_class_get_type(klass);
}

const NatrunType* Int32()
{
    return TypeOf(natrun_class_from_name(natrun_get_corlib(), "System", "Int32"));
}

int32_t& ValueOf(void* self)
{
    NatrunObject* object = static_cast<NatrunObject*>(self);
    NatrunClassField* field = natrun_class_get_field_from_name(natrun_object_get_class(object), "value");
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(object) + natrun_field_get_offset(field));
}

NatrunObject* TakeEvents(const NatrunMethod*, void*, void**)
{
    NatrunObject* events = reinterpret_cast<NatrunObject*>(natrun_string_new(s_Events.c_str()));
    s_Events.clear();
    return events;
}

// The value written is ten more than the value held.
NatrunObject* BeforeSerialize(const NatrunMethod*, void* self, void**)
{
    ValueOf(self) += 10;
    s_Events += "before(" + std::to_string(ValueOf(self)) + ") ";
    return nullptr;
}

NatrunObject* AfterDeserialize(const NatrunMethod*, void* self, void**)
{
    s_Events += "after(" + std::to_string(ValueOf(self)) + ") ";
    return nullptr;
}
} // namespace

void BuildJSONTestClasses(NatrunImage* image, const NatrunImage* coreModule)
{
    NatrunClass* events = natrunbuild_class_new(image, "JSONTests", "Events", nullptr,
                                                kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract);
    natrunbuild_class_add_method(
        events, "Take", TakeEvents, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
        TypeOf(natrun_class_from_name(natrun_get_corlib(), "System", "String")), 0, nullptr, nullptr);

    NatrunClass* gradient = natrun_class_from_name(coreModule, "OxlenEngine", "Gradient");
    NatrunClass* painted = natrunbuild_class_new(image, "JSONTests", "Painted", nullptr, kSerializable);
    natrunbuild_class_add_field(painted, "value", Int32(), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(painted, "gradient", TypeOf(gradient), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(painted, "gradients", TypeOf(natrun_array_class_get(gradient, 1)),
                                kNatrunFieldAttributePublic);

    NatrunClass* notified = natrunbuild_class_new(image, "JSONTests", "Notified", nullptr, kSerializable);
    natrunbuild_class_add_interface(
        notified, natrun_class_from_name(coreModule, "OxlenEngine", "ISerializationCallbackReceiver"));
    natrunbuild_class_add_field(notified, "value", Int32(), kNatrunFieldAttributePublic);
    natrunbuild_class_add_method(notified, "OnBeforeSerialize", BeforeSerialize, kVirtual, nullptr, 0, nullptr,
                                 nullptr);
    natrunbuild_class_add_method(notified, "OnAfterDeserialize", AfterDeserialize, kVirtual, nullptr, 0, nullptr,
                                 nullptr);

    NatrunClass* outer = natrunbuild_class_new(image, "JSONTests", "Outer", nullptr, kSerializable);
    NatrunClass* inner = natrunbuild_class_new(image, "", "Inner", nullptr, kSerializable);
    natrunbuild_class_set_declaring_type(inner, outer);
    natrunbuild_class_add_field(inner, "value", Int32(), kNatrunFieldAttributePublic);
    NatrunClass* holder = natrunbuild_class_new(image, "JSONTests", "AnyHolder", nullptr, kSerializable);
    NatrunClassField* any = natrunbuild_class_add_field(
        holder, "any", TypeOf(natrun_class_from_name(natrun_get_corlib(), "System", "Object")),
        kNatrunFieldAttributePublic);
    natrunbuild_field_add_attribute(any, natrun_class_from_name(coreModule, "OxlenEngine", "SerializeReference"));
}
