// The classes of the tests that write managed fields and generate their type trees, in namespace
// WriteTests of "ScriptTests.dll": one class per stored layout the tests pin down, a receiver that
// records its callbacks (WriteTests.Calls.Take returns and forgets the record), a class holding
// every kind the data writer's managed values name, and a class with a 200-character name.
#include "Runtime/Mono/Tests/Fixtures/ManagedWriteTestClasses.h"

#include <string>

#include "Platform/Natrun/NatrunExports.h"

namespace
{
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;
constexpr uint32_t kPublic = kNatrunFieldAttributePublic;
constexpr uint32_t kVirtual = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;

std::string s_Calls;

struct WriteClassBuilder
{
    NatrunImage* image;
    const NatrunImage* core;

    static NatrunClass* Corlib(const char* nameSpace, const char* name)
    {
        return natrun_class_from_name(natrun_get_corlib(), nameSpace, name);
    }
    static const NatrunType* System(const char* name) { return natrun_class_get_type(Corlib("System", name)); }
    const NatrunType* Engine(const char* name) const
    {
        return natrun_class_get_type(natrun_class_from_name(core, "OxlenEngine", name));
    }
    static const NatrunType* ArrayOf(const NatrunType* element)
    {
        return natrun_class_get_type(natrun_array_class_get(natrun_class_from_type(element), 1));
    }
    static const NatrunType* ListOf(const NatrunType* element)
    {
        NatrunClass* argument = natrun_class_from_type(element);
        return natrun_class_get_type(
            natrunbuild_class_inflate(Corlib("System.Collections.Generic", "List`1"), 1, &argument));
    }
    NatrunClass* Class(const char* name, NatrunClass* parent = nullptr, uint32_t flags = kSerializable) const
    {
        return natrunbuild_class_new(image, "WriteTests", name, parent, flags);
    }
    NatrunClass* Struct(const char* name, uint32_t flags = kSerializable) const
    {
        return Class(name, Corlib("System", "ValueType"), flags | kNatrunTypeAttributeSealed);
    }
    // A class of one public field.
    NatrunClass* OneField(const char* className, const char* fieldName, const NatrunType* type) const
    {
        NatrunClass* klass = Class(className);
        natrunbuild_class_add_field(klass, fieldName, type, kPublic);
        return klass;
    }
    void Attributed(NatrunClass* klass, const char* name, const NatrunType* type, const char* attribute) const
    {
        natrunbuild_field_add_attribute(natrunbuild_class_add_field(klass, name, type, kPublic),
                                        natrun_class_from_name(core, "OxlenEngine", attribute));
    }
};

NatrunObject* TakeCalls(const NatrunMethod*, void*, void**)
{
    NatrunObject* calls = reinterpret_cast<NatrunObject*>(natrun_string_new(s_Calls.c_str()));
    s_Calls.clear();
    return calls;
}

NatrunObject* RecordBefore(const NatrunMethod*, void*, void**)
{
    s_Calls += "before ";
    return nullptr;
}

NatrunObject* RecordAfter(const NatrunMethod*, void*, void**)
{
    s_Calls += "after ";
    return nullptr;
}

void BuildSingleFieldClasses(const WriteClassBuilder& build)
{
    build.OneField("OneBool", "value", WriteClassBuilder::System("Boolean"));
    build.OneField("OneShort", "value", WriteClassBuilder::System("Int16"));
    build.OneField("OneInt", "value", WriteClassBuilder::System("Int32"));
    build.OneField("OneBytes", "value", WriteClassBuilder::ArrayOf(WriteClassBuilder::System("Byte")));
    build.OneField("OneInts", "value", WriteClassBuilder::ArrayOf(WriteClassBuilder::System("Int32")));
    build.OneField("OneString", "value", WriteClassBuilder::System("String"));
    build.OneField("OneList", "value", WriteClassBuilder::ListOf(WriteClassBuilder::System("Int32")));
    build.OneField("OneName", "value", build.Engine("PropertyName"));
    build.OneField("OneMatrix", "value", build.Engine("Matrix4x4"));
    build.OneField("OneTexture", "value", build.Engine("Texture2D"));
    build.OneField("OneChar", "value", WriteClassBuilder::System("Char"));
    build.OneField("OneColor", "value", build.Engine("Color"));
    build.OneField("OneColor32", "value", build.Engine("Color32"));
    build.OneField("OneVectors", "value", WriteClassBuilder::ListOf(build.Engine("Vector3")));
    build.OneField("OneObjects", "value", WriteClassBuilder::ArrayOf(build.Engine("GameObject")));
    // A fixed buffer of eight bytes inside a struct.
    NatrunClass* buffer = build.Struct("Buffer8", kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(buffer, "FixedElementField", WriteClassBuilder::System("Byte"), kPublic);
    for (const char* room : {"room1", "room2", "room3", "room4", "room5", "room6", "room7"})
        natrunbuild_class_add_field(buffer, room, WriteClassBuilder::System("Byte"), kNatrunFieldAttributePrivate);
    NatrunClass* withBuffer = build.Struct("WithBytes");
    NatrunClassField* bytes = natrunbuild_class_add_field(withBuffer, "bytes", natrun_class_get_type(buffer), kPublic);
    natrunbuild_field_add_attribute(bytes,
                                    WriteClassBuilder::Corlib("System.Runtime.CompilerServices", "FixedBufferAttribute"));
    build.OneField("OneFixedBytes", "value", natrun_class_get_type(withBuffer));
}

void BuildNestedClasses(const WriteClassBuilder& build)
{
    const NatrunType* int32 = WriteClassBuilder::System("Int32");
    NatrunClass* item = build.OneField("Item", "value", int32);
    build.OneField("NestedHolder", "inner", natrun_class_get_type(item));
    build.OneField("Items", "items", WriteClassBuilder::ListOf(natrun_class_get_type(item)));
    NatrunClass* abc = build.Class("Abc");
    natrunbuild_class_add_field(abc, "a", int32, kPublic);
    natrunbuild_class_add_field(abc, "b", WriteClassBuilder::System("Boolean"), kPublic);
    natrunbuild_class_add_field(abc, "s", WriteClassBuilder::System("String"), kPublic);

    // A receiver recording both callbacks, with a nested receiver.
    NatrunClass* receiver = build.OneField("Receiver", "value", int32);
    natrunbuild_class_add_interface(receiver, natrun_class_from_name(build.core, "OxlenEngine",
                                                                     "ISerializationCallbackReceiver"));
    natrunbuild_class_add_method(receiver, "OnBeforeSerialize", RecordBefore, kVirtual, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(receiver, "OnAfterDeserialize", RecordAfter, kVirtual, nullptr, 0, nullptr, nullptr);
    NatrunClass* calls = build.Class("Calls", nullptr, kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract);
    natrunbuild_class_add_method(calls, "Take", TakeCalls, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
                                 WriteClassBuilder::System("String"), 0, nullptr, nullptr);

    // Elements holding a reference field: even an empty list of them brings the references block.
    NatrunClass* shared = build.OneField("Shared", "value", int32);
    NatrunClass* pointing = build.Class("Pointing");
    build.Attributed(pointing, "target", natrun_class_get_type(shared), "SerializeReference");
    build.OneField("PointingList", "items", WriteClassBuilder::ListOf(natrun_class_get_type(pointing)));
    NatrunClass* refs = build.Class("TwoRefs");
    build.Attributed(refs, "first", natrun_class_get_type(shared), "SerializeReference");
    build.Attributed(refs, "second", natrun_class_get_type(shared), "SerializeReference");
    NatrunClass* chain = build.Class("Chain");
    natrunbuild_class_add_field(chain, "value", int32, kPublic);
    build.Attributed(chain, "next", natrun_class_get_type(chain), "SerializeReference");
}

// The kinds the data writer's managed values name, in one class.
void BuildKindsClass(const WriteClassBuilder& build)
{
    NatrunClass* step = build.OneField("Step", "value", WriteClassBuilder::System("Int32"));
    NatrunClass* kinds = build.Class("Kinds");
    const struct
    {
        const char* name;
        const NatrunType* type;
    } fields[] = {
        {"integer", WriteClassBuilder::System("Int32")},
        {"text", WriteClassBuilder::System("String")},
        {"single", WriteClassBuilder::System("Single")},
        {"list", WriteClassBuilder::ListOf(WriteClassBuilder::System("Int32"))},
        {"nested", natrun_class_get_type(step)},
        {"target", build.Engine("GameObject")},
        {"wide", WriteClassBuilder::System("Int64")},
        {"precise", WriteClassBuilder::System("Double")},
        {"small", WriteClassBuilder::System("Byte")},
        {"flag", WriteClassBuilder::System("Boolean")},
        {"array", WriteClassBuilder::ArrayOf(WriteClassBuilder::System("Int32"))},
        {"steps", WriteClassBuilder::ListOf(natrun_class_get_type(step))},
    };
    for (const auto& field : fields)
        natrunbuild_class_add_field(kinds, field.name, field.type, kPublic);
    build.Attributed(kinds, "shared", natrun_class_get_type(step), "SerializeReference");
}

void BuildLongNamedClass(const WriteClassBuilder& build)
{
    static const std::string name(200, 'L');
    NatrunClass* object = natrun_class_from_name(build.core, "OxlenEngine", "Object");
    NatrunClass* longNamed = build.Class(name.c_str(), object, kNatrunTypeAttributePublic);
    build.OneField("LongReference", "value", natrun_class_get_type(longNamed));
}
} // namespace

void BuildManagedWriteTestClasses(NatrunImage* image, const NatrunImage* coreModule)
{
    const WriteClassBuilder build{image, coreModule};
    BuildSingleFieldClasses(build);
    BuildNestedClasses(build);
    BuildKindsClass(build);
    BuildLongNamedClass(build);
}
