// "Game.dll", the game's own assembly for the scripting tests: script classes written in C++ as the
// runtime's builder makes them. Game.Probe takes every kind of argument the engine passes, fills an
// out argument, throws on request and answers boxed values; Game.Point is a value type with an
// instance method; Game.Player is a script behaviour; Probe/Inner/Deepest are nested types;
// Game.Record, Game.Summary and Game.Handle are what the marshalling tests convert.
#include <cstdio>
#include <string>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunBuilderFields.h"
#include "Platform/Natrun/NatrunExports.h"

namespace
{
using natrunfields::Utf8;

constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kStatic = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
constexpr uint32_t kInstance = kNatrunMethodAttributePublic;
constexpr uint32_t kField = kNatrunFieldAttributePublic;

NatrunClass* Corlib(const char* name)
{
    return natrun_class_from_name(natrun_get_corlib(), "System", name);
}

const NatrunType* TypeOf(NatrunClass* klass)
{
    return natrun_class_get_type(klass);
}

NatrunObject* NewString(const std::string& text)
{
    return reinterpret_cast<NatrunObject*>(natrun_string_new(text.c_str()));
}

template <typename T>
const T& Arg(void** arguments, int index)
{
    return *static_cast<const T*>(arguments[index]);
}

NatrunObject* Ref(void** arguments, int index)
{
    return static_cast<NatrunObject*>(arguments[index]);
}

// Describe(bool, int, float, double, string, object, Point, int[], Mode, long, IntPtr, ulong): every
// argument as text, in order.
NatrunObject* Describe(const NatrunMethod*, void*, void** arguments)
{
    NatrunObject* object = Ref(arguments, 5);
    const int* point = static_cast<const int*>(arguments[6]);
    NatrunArray* array = reinterpret_cast<NatrunArray*>(Ref(arguments, 7));
    std::string numbers;
    if (array != nullptr)
    {
        const int* data = reinterpret_cast<const int*>(reinterpret_cast<const char*>(array) + kNatrunArrayHeaderSize);
        for (uint32_t i = 0; i < natrun_array_length(array); ++i)
            numbers += (i == 0 ? "" : ",") + std::to_string(data[i]);
    }
    char text[512];
    snprintf(text, sizeof(text), "%s %d %g %g %s %s (%d,%d) [%s] %d %lld %p %llu",
             Arg<bool>(arguments, 0) ? "true" : "false", Arg<int>(arguments, 1), Arg<float>(arguments, 2),
             Arg<double>(arguments, 3), Utf8(Ref(arguments, 4)).c_str(),
             object != nullptr ? natrun_class_get_name(natrun_object_get_class(object)) : "null", point[0], point[1],
             numbers.c_str(), Arg<int>(arguments, 8), Arg<long long>(arguments, 9), Arg<void*>(arguments, 10),
             Arg<unsigned long long>(arguments, 11));
    return NewString(text);
}

// Fill(out object): the slot receives "filled".
NatrunObject* Fill(const NatrunMethod*, void*, void** arguments)
{
    natrun_gc_wbarrier_set_field(nullptr, static_cast<void**>(arguments[0]), NewString("filled"));
    return nullptr;
}

NatrunObject* Fail(const NatrunMethod*, void*, void** arguments)
{
    const std::string message = Utf8(Ref(arguments, 0));
    natrun_raise_exception(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException", message.c_str()));
    return nullptr;
}

NatrunObject* Add(const NatrunMethod*, void*, void** arguments)
{
    int sum = Arg<int>(arguments, 0) + Arg<int>(arguments, 1);
    return natrun_value_box(Corlib("Int32"), &sum);
}

NatrunObject* IsPositive(const NatrunMethod*, void*, void** arguments)
{
    bool positive = Arg<int>(arguments, 0) > 0;
    return natrun_value_box(Corlib("Boolean"), &positive);
}

// Point.Sum(): the receiver is the value's own data.
NatrunObject* PointSum(const NatrunMethod*, void* self, void**)
{
    const int* point = static_cast<const int*>(self);
    int sum = point[0] + point[1];
    return natrun_value_box(Corlib("Int32"), &sum);
}

NatrunObject* Nothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}
} // namespace

extern "C" __attribute__((visibility("default"))) void NatrunRegisterAssembly(NatrunImage* image)
{
    const NatrunImage* core = nullptr;
    if (const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), "OxlenEngine.CoreModule.dll"))
        core = natrun_assembly_get_image(assembly);
    NatrunClass* behaviour = core != nullptr ? natrun_class_from_name(core, "OxlenEngine", "DuviZaderadir") : nullptr;

    NatrunClass* point = natrunbuild_class_new(image, "Game", "Point", Corlib("ValueType"), kPublic);
    natrunbuild_class_add_field(point, "x", TypeOf(Corlib("Int32")), kField);
    natrunbuild_class_add_field(point, "y", TypeOf(Corlib("Int32")), kField);
    natrunbuild_class_add_method(point, "Sum", PointSum, kInstance, TypeOf(Corlib("Int32")), 0, nullptr, nullptr);

    NatrunClass* mode = natrunbuild_class_new(image, "Game", "Mode", Corlib("Enum"), kPublic);
    natrunbuild_class_add_field(mode, "value__", TypeOf(Corlib("Int32")), kField);

    NatrunClass* probe = natrunbuild_class_new(image, "Game", "Probe", nullptr, kPublic);
    const NatrunType* describe[] = {
        TypeOf(Corlib("Boolean")),
        TypeOf(Corlib("Int32")),
        TypeOf(Corlib("Single")),
        TypeOf(Corlib("Double")),
        TypeOf(Corlib("String")),
        TypeOf(Corlib("Object")),
        TypeOf(point),
        TypeOf(natrun_array_class_get(Corlib("Int32"), 1)),
        TypeOf(mode),
        TypeOf(Corlib("Int64")),
        TypeOf(Corlib("IntPtr")),
        TypeOf(Corlib("UInt64")),
    };
    natrunbuild_class_add_method(probe, "Describe", Describe, kStatic, TypeOf(Corlib("String")), 12, describe, nullptr);
    const NatrunType* fill[] = {natrunbuild_type_by_reference(TypeOf(Corlib("Object")), kNatrunParamAttributeOut)};
    natrunbuild_class_add_method(probe, "Fill", Fill, kStatic, nullptr, 1, fill, nullptr);
    const NatrunType* text[] = {TypeOf(Corlib("String"))};
    natrunbuild_class_add_method(probe, "Fail", Fail, kStatic, TypeOf(Corlib("Boolean")), 1, text, nullptr);
    const NatrunType* two[] = {TypeOf(Corlib("Int32")), TypeOf(Corlib("Int32"))};
    natrunbuild_class_add_method(probe, "Add", Add, kStatic, TypeOf(Corlib("Int32")), 2, two, nullptr);
    natrunbuild_class_add_method(probe, "IsPositive", IsPositive, kStatic, TypeOf(Corlib("Boolean")), 1, two, nullptr);

    // Probe/Inner/Deepest, nested two levels deep.
    NatrunClass* inner = natrunbuild_class_new(image, "", "Inner", nullptr, kNatrunTypeAttributeNestedPublic);
    natrunbuild_class_set_declaring_type(inner, probe);
    NatrunClass* deepest = natrunbuild_class_new(image, "", "Deepest", nullptr, kNatrunTypeAttributeNestedPublic);
    natrunbuild_class_set_declaring_type(deepest, inner);

    // Game.Record, a value type with fields that need converting; Game.Summary, a class laid out
    // like a struct.
    NatrunClass* record = natrunbuild_class_new(image, "Game", "Record", Corlib("ValueType"), kPublic);
    natrunbuild_class_add_field(record, "number", TypeOf(Corlib("Int32")), kField);
    natrunbuild_class_add_field(record, "flag", TypeOf(Corlib("Boolean")), kField);
    natrunbuild_class_add_field(record, "label", TypeOf(Corlib("String")), kField);
    NatrunClass* engineObject = core != nullptr ? natrun_class_from_name(core, "OxlenEngine", "Object") : nullptr;
    natrunbuild_class_add_field(record, "target", TypeOf(engineObject != nullptr ? engineObject : Corlib("Object")),
                                kField);
    NatrunClass* summary = natrunbuild_class_new(image, "Game", "Summary", nullptr, kPublic);
    natrunbuild_class_add_field(summary, "count", TypeOf(Corlib("Int32")), kField);
    natrunbuild_class_add_field(summary, "total", TypeOf(Corlib("Int64")), kField);
    // Game.Saved, a class whose objects can be serialized by reference.
    natrunbuild_class_new(image, "Game", "Saved", nullptr, kPublic | kNatrunTypeAttributeSerializable);
    // Game.Handle, whose instances own a native pointer in their first field.
    NatrunClass* handle = natrunbuild_class_new(image, "Game", "Handle", nullptr, kPublic);
    natrunbuild_class_add_field(handle, "m_Ptr", TypeOf(Corlib("IntPtr")), kField);

    if (behaviour != nullptr)
    {
        NatrunClass* player = natrunbuild_class_new(image, "Game", "Player", behaviour, kPublic);
        natrunbuild_class_add_method(player, "Update", Nothing, kInstance, nullptr, 0, nullptr, nullptr);
    }
}
