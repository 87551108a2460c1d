// The classes of the managed-field tests, in namespace FieldTests of "ScriptTests.dll": every kind
// of field the command lists tell apart, classes serialized by reference, callback receivers that
// record their calls (FieldTests.Log.Take returns and forgets the record), composition cycles,
// enums of two underlying types, a fixed buffer, curves and gradients, and moved, renamed and
// obsolete classes.
#include "Runtime/Mono/Tests/Fixtures/ManagedFieldsTestClasses.h"

#include <initializer_list>
#include <string>

#include "Platform/Natrun/NatrunExports.h"

namespace
{
constexpr uint32_t kPublicClass = kNatrunTypeAttributePublic;
constexpr uint32_t kSerializable = kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable;
constexpr uint32_t kPublicField = kNatrunFieldAttributePublic;
constexpr uint32_t kPrivateField = kNatrunFieldAttributePrivate;
constexpr uint32_t kVirtual = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;

std::string s_Log;

NatrunClass* CorlibClass(const char* nameSpace, const char* name)
{
    return natrun_class_from_name(natrun_get_corlib(), nameSpace, name);
}

const NatrunType* TypeOf(NatrunClass* klass)
{
    return natrun_class_get_type(klass);
}

const NatrunType* System(const char* name)
{
    return TypeOf(CorlibClass("System", name));
}

const NatrunType* ArrayOf(const NatrunType* element)
{
    return TypeOf(natrun_array_class_get(natrun_class_from_type(element), 1));
}

const NatrunType* ListOf(const NatrunType* element)
{
    NatrunClass* argument = natrun_class_from_type(element);
    return TypeOf(natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &argument));
}

NatrunObject* TakeLog(const NatrunMethod*, void*, void**)
{
    NatrunObject* log = reinterpret_cast<NatrunObject*>(natrun_string_new(s_Log.c_str()));
    s_Log.clear();
    return log;
}

// OnAfterDeserialize of a receiver: "<Class>(value) " with the int field "value".
NatrunObject* RecordAfterDeserialize(const NatrunMethod* method, void* self, void**)
{
    NatrunObject* object = static_cast<NatrunObject*>(self);
    int32_t value = 0;
    if (NatrunClassField* field = natrun_class_get_field_from_name(natrun_object_get_class(object), "value"))
        natrun_field_get_value(object, field, &value);
    s_Log += natrun_class_get_name(natrun_method_get_class(method));
    s_Log += "(" + std::to_string(value) + ") ";
    return nullptr;
}

NatrunObject* Nothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

NatrunObject* ThrowingConstructor(const NatrunMethod*, void*, void**)
{
    natrun_raise_exception(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException", "constructor"));
    return nullptr;
}

class Builder
{
public:
    Builder(NatrunImage* image, const NatrunImage* core) : m_Image(image), m_Core(core) {}

    NatrunClass* Class(const char* name, NatrunClass* parent = nullptr, uint32_t flags = kSerializable,
                       const char* nameSpace = "FieldTests") const
    {
        return natrunbuild_class_new(m_Image, nameSpace, name, parent, flags);
    }
    NatrunClass* Struct(const char* name, uint32_t flags = kSerializable) const
    {
        return Class(name, CorlibClass("System", "ValueType"), flags | kNatrunTypeAttributeSealed);
    }
    NatrunClass* Core(const char* name) const { return natrun_class_from_name(m_Core, "OxlenEngine", name); }
    const NatrunType* CoreType(const char* name) const { return TypeOf(Core(name)); }

    static NatrunClassField* Field(NatrunClass* klass, const char* name, const NatrunType* type,
                                   uint32_t flags = kPublicField)
    {
        return natrunbuild_class_add_field(klass, name, type, flags);
    }
    NatrunClassField* Attributed(NatrunClass* klass, const char* name, const NatrunType* type, const char* attribute,
                                 uint32_t flags = kPublicField) const
    {
        NatrunClassField* field = Field(klass, name, type, flags);
        natrunbuild_field_add_attribute(field, Core(attribute));
        return field;
    }
    // Implements ISerializationCallbackReceiver, recording OnAfterDeserialize.
    void Receiver(NatrunClass* klass) const
    {
        natrunbuild_class_add_interface(klass, Core("ISerializationCallbackReceiver"));
        natrunbuild_class_add_method(klass, "OnBeforeSerialize", Nothing, kVirtual, nullptr, 0, nullptr, nullptr);
        natrunbuild_class_add_method(klass, "OnAfterDeserialize", RecordAfterDeserialize, kVirtual, nullptr, 0,
                                     nullptr, nullptr);
    }

private:
    NatrunImage* m_Image;
    const NatrunImage* m_Core;
};

void BuildValueClasses(const Builder& build)
{
    const NatrunType* int32 = System("Int32");
    NatrunClass* values = build.Class("Values");
    Builder::Field(values, "flag", System("Boolean"));
    Builder::Field(values, "count", int32);
    Builder::Field(values, "speed", System("Single"));
    build.Attributed(values, "label", System("String"), "SerializeField", kPrivateField);
    Builder::Field(values, "hidden", int32, kPrivateField);
    Builder::Field(values, "shared", int32, kPublicField | kNatrunFieldAttributeStatic);
    Builder::Field(values, "fixedValue", int32, kPublicField | kNatrunFieldAttributeInitOnly);
    Builder::Field(values, "skipped", int32, kPublicField | kNatrunFieldAttributeNotSerialized);
    Builder::Field(values, "dotted.name", int32);
    Builder::Field(values, "position", build.CoreType("Vector3"));
    Builder::Field(values, "big", System("Int64"));
    Builder::Field(values, "small", System("Byte"));
    Builder::Field(values, "letter", System("Char"));
    Builder::Field(values, "precise", System("Double"));
    Builder::Field(values, "last", int32);

    // Inner holds Deep in place; Holder holds Inner in place between two plain fields.
    NatrunClass* deep = build.Struct("Deep");
    Builder::Field(deep, "x", int32);
    Builder::Field(deep, "y", int32);
    NatrunClass* inner = build.Struct("Inner");
    Builder::Field(inner, "a", int32);
    Builder::Field(inner, "deep", TypeOf(deep));
    Builder::Field(inner, "b", int32);
    NatrunClass* holder = build.Class("Holder");
    Builder::Field(holder, "before", int32);
    Builder::Field(holder, "inner", TypeOf(inner));
    Builder::Field(holder, "after", int32);

    NatrunClass* base = build.Class("BaseFields");
    Builder::Field(base, "first", int32);
    NatrunClass* derived = build.Class("DerivedFields", base);
    Builder::Field(derived, "second", int32);

    // Enums: the underlying type is the enum's instance field.
    NatrunClass* small = build.Class("SmallEnum", CorlibClass("System", "Enum"), kPublicClass);
    Builder::Field(small, "value__", int32);
    NatrunClass* huge = build.Class("HugeEnum", CorlibClass("System", "Enum"), kPublicClass);
    Builder::Field(huge, "value__", System("Int64"));
    NatrunClass* enums = build.Class("Enums");
    Builder::Field(enums, "small", TypeOf(small));
    Builder::Field(enums, "huge", TypeOf(huge));
    Builder::Field(enums, "after", int32);

    // A fixed buffer of four ints: the compiler's struct of the element field and its room.
    NatrunClass* buffer = build.Struct("Buffer4", kPublicClass);
    Builder::Field(buffer, "FixedElementField", int32);
    for (const char* room : {"room1", "room2", "room3"})
        Builder::Field(buffer, room, int32, kPrivateField);
    NatrunClass* withBuffer = build.Struct("WithBuffer");
    NatrunClassField* values4 = Builder::Field(withBuffer, "values", TypeOf(buffer));
    natrunbuild_field_add_attribute(values4, CorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute"));
    // Wrappers of native values between two plain fields.
    NatrunClass* nativeValues = build.Class("NativeValues");
    Builder::Field(nativeValues, "before", int32);
    Builder::Field(nativeValues, "curve", build.CoreType("AnimationCurve"));
    Builder::Field(nativeValues, "gradient", build.CoreType("Gradient"));
    Builder::Field(nativeValues, "curves", ArrayOf(build.CoreType("AnimationCurve")));
    Builder::Field(nativeValues, "gradients", ArrayOf(build.CoreType("Gradient")));
    Builder::Field(nativeValues, "after", int32);
    NatrunClass* fixedHolder = build.Class("FixedHolder");
    Builder::Field(fixedHolder, "data", TypeOf(withBuffer));
    Builder::Field(fixedHolder, "after", int32);
}

void BuildCollectionClasses(const Builder& build)
{
    const NatrunType* int32 = System("Int32");
    NatrunClass* item = build.Class("Item");
    Builder::Field(item, "value", int32);
    NatrunClass* point = build.Struct("Point");
    Builder::Field(point, "x", int32);
    Builder::Field(point, "y", int32);
    NatrunClass* collections = build.Class("Collections");
    Builder::Field(collections, "numbers", ArrayOf(int32));
    Builder::Field(collections, "steps", ListOf(int32));
    Builder::Field(collections, "names", ArrayOf(System("String")));
    Builder::Field(collections, "items", ListOf(TypeOf(item)));
    Builder::Field(collections, "points", ArrayOf(TypeOf(point)));
    Builder::Field(collections, "jagged", ArrayOf(ArrayOf(int32)));
    Builder::Field(collections, "lists", ListOf(ListOf(int32)));
    Builder::Field(collections, "objects", ArrayOf(build.CoreType("Object")));
    Builder::Field(collections, "target", build.CoreType("GameObject"));
}

void BuildReferenceClasses(const Builder& build)
{
    const NatrunType* int32 = System("Int32");
    NatrunClass* base = build.Class("RefBase");
    Builder::Field(base, "value", int32);
    NatrunClass* derived = build.Class("RefDerived", base);
    Builder::Field(derived, "extra", int32);
    NatrunClass* other = build.Class("RefOther");
    Builder::Field(other, "value", int32);
    Builder::Field(other, "text", System("String"));
    NatrunClass* receiver = build.Class("RefReceiver", base);
    build.Receiver(receiver);
    NatrunClass* chained = build.Class("RefChained");
    Builder::Field(chained, "value", int32);
    build.Attributed(chained, "next", TypeOf(base), "SerializeReference");
    NatrunClass* throwing = build.Class("RefThrowing", base);
    natrunbuild_class_add_method(throwing, ".ctor", ThrowingConstructor, kNatrunMethodAttributePublic, nullptr, 0,
                                 nullptr, nullptr);

    NatrunClass* refs = build.Class("Refs");
    build.Receiver(refs);
    Builder::Field(refs, "value", int32);
    build.Attributed(refs, "first", System("Object"), "SerializeReference");
    build.Attributed(refs, "second", TypeOf(base), "SerializeReference");
    build.Attributed(refs, "many", ArrayOf(TypeOf(base)), "SerializeReference");
    build.Attributed(refs, "chain", TypeOf(chained), "SerializeReference");

    // [SerializeReference] on value types is refused.
    NatrunClass* refused = build.Class("RefusedRefs");
    build.Attributed(refused, "point", TypeOf(natrun_class_from_name(natrun_class_get_image(base), "FieldTests",
                                                                     "Point")),
                     "SerializeReference");
    Builder::Field(refused, "after", int32);
}

void BuildCycleClasses(const Builder& build)
{
    NatrunClass* a = build.Class("CycleA");
    NatrunClass* b = build.Class("CycleB");
    Builder::Field(a, "b", TypeOf(b));
    Builder::Field(b, "a", TypeOf(a));
    NatrunClass* self = build.Class("SelfHolder");
    Builder::Field(self, "next", TypeOf(self));
    Builder::Field(self, "value", System("Int32"));
}

// Moved.New.Mover was Moved.Old.Mover (its attribute names only the old namespace); a class of
// the old name exists too. Obsolete chains: First to Second to Third; LoopA and LoopB name each
// other; Gone names a class of an assembly the engine did not load.
void BuildMovedClasses(const Builder& build, NatrunImage* engine)
{
    NatrunClass* movedFrom = natrun_class_from_name(engine, "OxlenEngine.Scripting.APIUpdating", "MovedFromAttribute");
    NatrunClass* obsolete = CorlibClass("System", "ObsoleteAttribute");
    NatrunClass* mover = build.Class("Mover", nullptr, kSerializable, "Moved.New");
    Builder::Field(mover, "value", System("Int32"));
    const NatrunAttributeText formerNamespace[] = {{"sourceNamespace", "Moved.Old"}};
    natrunbuild_class_add_attribute_with_texts(mover, movedFrom, 1, formerNamespace);
    build.Class("Mover", nullptr, kSerializable, "Moved.Old");
    NatrunClass* renamed = build.Class("Renamed", nullptr, kSerializable, "Moved.New");
    const NatrunAttributeText formerName[] = {{"sourceClassName", "Original"}};
    natrunbuild_class_add_attribute_with_texts(renamed, movedFrom, 1, formerName);

    NatrunClass* third = build.Class("Third", nullptr, kSerializable, "Moved");
    NatrunClass* second = build.Class("Second", nullptr, kSerializable, "Moved");
    NatrunClass* first = build.Class("First", nullptr, kSerializable, "Moved");
    const NatrunAttributeValue toThird[] = {{"replacement", 0, third}};
    const NatrunAttributeValue toSecond[] = {{"replacement", 0, second}};
    natrunbuild_class_add_attribute_with_values(second, obsolete, 1, toThird);
    natrunbuild_class_add_attribute_with_values(first, obsolete, 1, toSecond);
    NatrunClass* loopA = build.Class("LoopA", nullptr, kSerializable, "Moved");
    NatrunClass* loopB = build.Class("LoopB", nullptr, kSerializable, "Moved");
    const NatrunAttributeValue toA[] = {{"replacement", 0, loopA}};
    const NatrunAttributeValue toB[] = {{"replacement", 0, loopB}};
    natrunbuild_class_add_attribute_with_values(loopA, obsolete, 1, toB);
    natrunbuild_class_add_attribute_with_values(loopB, obsolete, 1, toA);
    NatrunImage* elsewhere = natrunbuild_image_new("Elsewhere");
    NatrunClass* away = natrunbuild_class_new(elsewhere, "Moved", "Away", nullptr, kSerializable);
    NatrunClass* gone = build.Class("Gone", nullptr, kSerializable, "Moved");
    const NatrunAttributeValue toAway[] = {{"replacement", 0, away}};
    natrunbuild_class_add_attribute_with_values(gone, obsolete, 1, toAway);
    NatrunClass* plainObsolete = build.Class("StillHere", nullptr, kSerializable, "Moved");
    natrunbuild_class_add_attribute(plainObsolete, obsolete);
}

// Script classes hosted by script components in the tests of their transfer.
void BuildHostClasses(const Builder& build)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    NatrunClass* hosted = build.Class("Hosted", behaviour);
    build.Receiver(hosted);
    Builder::Field(hosted, "value", System("Int32"));
    build.Attributed(hosted, "label", System("String"), "SerializeField", kPrivateField);
    NatrunClass* base = natrun_class_from_name(natrun_class_get_image(hosted), "FieldTests", "RefBase");
    build.Attributed(hosted, "first", TypeOf(base), "SerializeReference");
    build.Attributed(hosted, "second", TypeOf(base), "SerializeReference");
}

// Ten plain fields, the benchmark's class.
void BuildBenchmarkClass(const Builder& build)
{
    NatrunClass* tenFields = build.Class("TenFields");
    Builder::Field(tenFields, "id", System("Int32"));
    Builder::Field(tenFields, "health", System("Single"));
    Builder::Field(tenFields, "alive", System("Boolean"));
    Builder::Field(tenFields, "name", System("String"));
    Builder::Field(tenFields, "score", System("Int64"));
    Builder::Field(tenFields, "speed", System("Double"));
    Builder::Field(tenFields, "level", System("Int16"));
    Builder::Field(tenFields, "position", build.CoreType("Vector3"));
    Builder::Field(tenFields, "tags", ArrayOf(System("Int32")));
    Builder::Field(tenFields, "title", System("String"));
}
} // namespace

void BuildManagedFieldsTestClasses(NatrunImage* image, const NatrunImage* coreModule)
{
    const Builder build(image, coreModule);
    NatrunClass* log = build.Class("Log", nullptr, kPublicClass | kNatrunTypeAttributeAbstract);
    natrunbuild_class_add_method(log, "Take", TakeLog, kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic,
                                 System("String"), 0, nullptr, nullptr);
    BuildValueClasses(build);
    BuildCollectionClasses(build);
    BuildReferenceClasses(build);
    BuildCycleClasses(build);
    NatrunImage* engine = nullptr;
    if (const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), "OxlenEngine.dll"))
        engine = const_cast<NatrunImage*>(natrun_assembly_get_image(assembly));
    if (engine != nullptr)
        BuildMovedClasses(build, engine);
    BuildHostClasses(build);
    BuildBenchmarkClass(build);
}
