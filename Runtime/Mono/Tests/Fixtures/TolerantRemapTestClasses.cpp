// The classes of the tests of tolerant reading and reference remapping, in namespace TolerantTests
// of "ScriptTests.dll": arrays whose element types older data stored narrower, holders of
// engine-object references in every shape a script can hold them, and a holder of the engine's
// value types. The callback receivers count their OnAfterDeserialize calls in "callbacks" and stamp
// "order" from one counter, so that a test sees how often and in which order they ran.
#include "Runtime/Mono/Tests/Fixtures/TolerantRemapTestClasses.h"

#include "Platform/Natrun/NatrunExports.h"

namespace
{
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;
constexpr uint32_t kPublicField = kNatrunFieldAttributePublic;
constexpr uint32_t kVirtual = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;

int32_t s_CallbackOrder = 0;

const NatrunType* TypeOfClass(NatrunClass* klass)
{
    return natrun_class_get_type(klass);
}

NatrunClass* SystemClass(const char* nameSpace, const char* name)
{
    return natrun_class_from_name(natrun_get_corlib(), nameSpace, name);
}

const NatrunType* ArrayTypeOf(NatrunClass* element)
{
    return TypeOfClass(natrun_array_class_get(element, 1));
}

const NatrunType* ListTypeOf(NatrunClass* element)
{
    return TypeOfClass(natrunbuild_class_inflate(SystemClass("System.Collections.Generic", "List`1"), 1, &element));
}

void AddInt(NatrunObject* object, const char* name, int32_t delta, bool assign)
{
    NatrunClassField* field = natrun_class_get_field_from_name(natrun_object_get_class(object), name);
    int32_t value = 0;
    natrun_field_get_value(object, field, &value);
    value = assign ? delta : value + delta;
    natrun_field_set_value(object, field, &value);
}

NatrunObject* CountAfterDeserialize(const NatrunMethod*, void* self, void**)
{
    NatrunObject* object = static_cast<NatrunObject*>(self);
    AddInt(object, "callbacks", 1, false);
    AddInt(object, "order", ++s_CallbackOrder, true);
    return nullptr;
}

NatrunObject* DoNothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

void MakeReceiver(NatrunClass* klass, NatrunClass* receiverInterface)
{
    const NatrunType* int32 = TypeOfClass(SystemClass("System", "Int32"));
    natrunbuild_class_add_field(klass, "callbacks", int32, kPublicField);
    natrunbuild_class_add_field(klass, "order", int32, kPublicField);
    natrunbuild_class_add_interface(klass, receiverInterface);
    natrunbuild_class_add_method(klass, "OnBeforeSerialize", DoNothing, kVirtual, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(klass, "OnAfterDeserialize", CountAfterDeserialize, kVirtual, nullptr, 0, nullptr,
                                 nullptr);
}
} // namespace

void BuildTolerantRemapTestClasses(NatrunImage* image, const NatrunImage* coreModule)
{
    NatrunClass* gameObject = natrun_class_from_name(coreModule, "OxlenEngine", "GameObject");
    NatrunClass* receiver = natrun_class_from_name(coreModule, "OxlenEngine", "ISerializationCallbackReceiver");
    NatrunClass* vector3 = natrun_class_from_name(coreModule, "OxlenEngine", "Vector3");
    NatrunClass* serializeReference = natrun_class_from_name(coreModule, "OxlenEngine", "SerializeReference");
    const NatrunType* int32 = TypeOfClass(SystemClass("System", "Int32"));

    NatrunClass* widened = natrunbuild_class_new(image, "TolerantTests", "Widened", nullptr, kSerializable);
    natrunbuild_class_add_field(widened, "ratios", ArrayTypeOf(SystemClass("System", "Single")), kPublicField);
    natrunbuild_class_add_field(widened, "corners", ArrayTypeOf(vector3), kPublicField);
    natrunbuild_class_add_field(widened, "counts", ListTypeOf(SystemClass("System", "Int32")), kPublicField);

    NatrunClass* inner = natrunbuild_class_new(image, "TolerantTests", "InnerTarget", nullptr, kSerializable);
    natrunbuild_class_add_field(inner, "value", int32, kPublicField);
    natrunbuild_class_add_field(inner, "target", TypeOfClass(gameObject), kPublicField);

    NatrunClass* linked = natrunbuild_class_new(image, "TolerantTests", "Linked", nullptr, kSerializable);
    MakeReceiver(linked, receiver);
    natrunbuild_class_add_field(linked, "target", TypeOfClass(gameObject), kPublicField);

    NatrunClass* remapped = natrunbuild_class_new(image, "TolerantTests", "Remapped", nullptr, kSerializable);
    MakeReceiver(remapped, receiver);
    natrunbuild_class_add_field(remapped, "plain", int32, kPublicField);
    natrunbuild_class_add_field(remapped, "target", TypeOfClass(gameObject), kPublicField);
    natrunbuild_class_add_field(remapped, "targets", ArrayTypeOf(gameObject), kPublicField);
    natrunbuild_class_add_field(remapped, "list", ListTypeOf(gameObject), kPublicField);
    natrunbuild_class_add_field(remapped, "inner", TypeOfClass(inner), kPublicField);
    natrunbuild_field_add_attribute(
        natrunbuild_class_add_field(remapped, "link", TypeOfClass(linked), kPublicField), serializeReference);

    // One field of each engine value type that the tolerant reader reads through its own transfer,
    // and an array of one of them.
    NatrunClass* values = natrunbuild_class_new(image, "TolerantTests", "EngineValues", nullptr, kSerializable);
    const struct
    {
        const char* field;
        const char* type;
    } engineFields[] = {{"cell", "Vector2Int"}, {"area", "RectInt"}, {"box", "Bounds"},    {"cells", "BoundsInt"},
                        {"mask", "LayerMask"},  {"name", "PropertyName"}, {"hash", "Hash128"}};
    for (const auto& row : engineFields)
        natrunbuild_class_add_field(values, row.field,
                                    TypeOfClass(natrun_class_from_name(coreModule, "OxlenEngine", row.type)),
                                    kPublicField);
    natrunbuild_class_add_field(values, "names",
                                ArrayTypeOf(natrun_class_from_name(coreModule, "OxlenEngine", "PropertyName")),
                                kPublicField);
}
