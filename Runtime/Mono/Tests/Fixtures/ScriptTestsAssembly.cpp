// "ScriptTests.dll", the script classes of the tests of the script class caches and of the generated
// class tables, proxies and typed callers, written in C++ as the runtime's builder makes them.
//
// ScriptTests.Probe answers the typed callers: each of its methods takes the arguments of one caller,
// records them as text (TakeRecord returns and forgets it), writes its ref and out arguments, and
// some throw. The other classes are script classes of every kind with the script methods and message
// handlers whose checks the caches make, and the classes that the tests' script components host.
// The script component's tests read what their scripts did from one event list (Probe.TakeEvents):
// life-cycle methods, messages, checked calls and coroutine steps append to it. ScriptTests.Routine
// is an enumerator that a test programs through its fields; Sample.Spinner is the sample script.
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunBuilderFields.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Runtime/Mono/Tests/Fixtures/AssetCollectionTestClasses.h"
#include "Runtime/Mono/Tests/Fixtures/JSONTestClasses.h"
#include "Runtime/Mono/Tests/Fixtures/ManagedFieldsTestClasses.h"
#include "Runtime/Mono/Tests/Fixtures/TolerantRemapTestClasses.h"
#include "Runtime/Mono/Tests/Fixtures/ManagedWriteTestClasses.h"

namespace
{
using natrunfields::FieldOf;
using natrunfields::ObjectFieldOf;
using natrunfields::SetFieldOf;
using natrunfields::Utf8;

constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kStatic = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
constexpr uint32_t kInstance = kNatrunMethodAttributePublic;

std::string s_Record;

NatrunClass* Corlib(const char* nameSpace, const char* name)
{
    return natrun_class_from_name(natrun_get_corlib(), nameSpace, name);
}

const NatrunType* TypeOf(NatrunClass* klass)
{
    return natrun_class_get_type(klass);
}

const NatrunType* Corlib(const char* name)
{
    return TypeOf(Corlib("System", name));
}

NatrunObject* NewString(const std::string& text)
{
    return reinterpret_cast<NatrunObject*>(natrun_string_new(text.c_str()));
}

template <typename T>
T Arg(void** arguments, int index)
{
    return *static_cast<const T*>(arguments[index]);
}

NatrunObject* Ref(void** arguments, int index)
{
    return static_cast<NatrunObject*>(arguments[index]);
}

std::string ClassOf(NatrunObject* object)
{
    return object != nullptr ? natrun_class_get_name(natrun_object_get_class(object)) : "null";
}

template <typename T>
NatrunObject* Box(const char* name, T value)
{
    return natrun_value_box(Corlib("System", name), &value);
}

NatrunObject* Raise(const char* message)
{
    natrun_raise_exception(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException", message));
    return nullptr;
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    s_Record = text;
}

std::string s_Events;

void Event(const std::string& text)
{
    if (!s_Events.empty())
        s_Events += ' ';
    s_Events += text;
}

NatrunObject* TakeEvents(const NatrunMethod*, void*, void**)
{
    NatrunObject* events = NewString(s_Events);
    s_Events.clear();
    return events;
}

// Probe.Member(object target, string name, object argument): what InvokeMember was handed.
NatrunObject* MemberProbe(const NatrunMethod*, void*, void** arguments)
{
    Event("member " + ClassOf(Ref(arguments, 0)) + " " + Utf8(Ref(arguments, 1)) + " " + ClassOf(Ref(arguments, 2)));
    return nullptr;
}

NatrunObject* TakeRecord(const NatrunMethod*, void*, void**)
{
    NatrunObject* record = NewString(s_Record);
    s_Record.clear();
    return record;
}

// Probe(bool)
NatrunObject* BoolProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("bool %d", Arg<bool>(arguments, 0));
    return nullptr;
}

// Probe(enum, long, long, bool)
NatrunObject* SessionProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("enum %d int64 %lld int64 %lld bool %d", Arg<int>(arguments, 0), Arg<long long>(arguments, 1),
           Arg<long long>(arguments, 2), Arg<bool>(arguments, 3));
    return nullptr;
}

// Probe(ulong, enum)
NatrunObject* ConnectionProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("uint64 %llu enum %d", Arg<unsigned long long>(arguments, 0), Arg<int>(arguments, 1));
    return nullptr;
}

// Probe(object, float, float, IntPtr)
NatrunObject* BaselineProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("object %s float %g float %g pointer %p", ClassOf(Ref(arguments, 0)).c_str(), Arg<float>(arguments, 1),
           Arg<float>(arguments, 2), Arg<void*>(arguments, 3));
    return nullptr;
}

// Probe(object, Pair, Pair, IntPtr): a struct argument is the address of its value.
NatrunObject* CullingProbe(const NatrunMethod*, void*, void** arguments)
{
    const int* first = static_cast<const int*>(arguments[1]);
    const int* second = static_cast<const int*>(arguments[2]);
    Record("object %s struct %d,%d struct %d,%d pointer %p", ClassOf(Ref(arguments, 0)).c_str(), first[0], first[1],
           second[0], second[1], Arg<void*>(arguments, 3));
    return nullptr;
}

// Probe(string)
NatrunObject* StringProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("string %s", Utf8(Ref(arguments, 0)).c_str());
    return nullptr;
}

// Probe(array, IntPtr, int)
NatrunObject* ArrayProbe(const NatrunMethod*, void*, void** arguments)
{
    NatrunArray* array = reinterpret_cast<NatrunArray*>(Ref(arguments, 0));
    Record("array %d pointer %p int %d", array != nullptr ? static_cast<int>(natrun_array_length(array)) : -1,
           Arg<void*>(arguments, 1), Arg<int>(arguments, 2));
    return nullptr;
}

// bool Probe(object, out object, out object, out object): the slots receive "first", "second" and
// "third".
NatrunObject* OutProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("object %s", ClassOf(Ref(arguments, 0)).c_str());
    const char* texts[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i)
        natrun_gc_wbarrier_set_field(nullptr, static_cast<void**>(arguments[i + 1]), NewString(texts[i]));
    return Box("Boolean", true);
}

// Probe(enum, ref bool): the flag becomes its negation.
NatrunObject* RefBoolProbe(const NatrunMethod*, void*, void** arguments)
{
    bool* flag = static_cast<bool*>(arguments[1]);
    Record("enum %d refbool %d", Arg<int>(arguments, 0), *flag);
    *flag = !*flag;
    return nullptr;
}

// Probe(ref int): the value becomes 7 before the method throws.
NatrunObject* RefIntThenThrowProbe(const NatrunMethod*, void*, void** arguments)
{
    int* value = static_cast<int*>(arguments[0]);
    Record("refint %d", *value);
    *value = 7;
    return Raise("ref written");
}

// bool Probe(object, object): the exception's and the context's classes; true (handled).
NatrunObject* HandlerProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("handler %s %s", ClassOf(Ref(arguments, 0)).c_str(), ClassOf(Ref(arguments, 1)).c_str());
    return Box("Boolean", true);
}

NatrunObject* ThrowingHandlerProbe(const NatrunMethod*, void*, void**)
{
    return Raise("handler failed");
}

// int Probe(object, string)
NatrunObject* IntResultProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("object %s string %s", ClassOf(Ref(arguments, 0)).c_str(), Utf8(Ref(arguments, 1)).c_str());
    return Box("Int32", 42);
}

// object Probe(bool)
NatrunObject* ObjectResultProbe(const NatrunMethod*, void*, void** arguments)
{
    Record("bool %d", Arg<bool>(arguments, 0));
    return NewString("scene");
}

// Array Probe(): three integers.
NatrunObject* ArrayResultProbe(const NatrunMethod*, void*, void**)
{
    Record("no arguments");
    return reinterpret_cast<NatrunObject*>(natrun_array_new(Corlib("System", "Int32"), 3));
}

// bool Probe()
NatrunObject* ThrowingProbe(const NatrunMethod*, void*, void**)
{
    return Raise("probe failed");
}

NatrunObject* FalseProbe(const NatrunMethod*, void*, void**)
{
    return Box("Boolean", false);
}

// An instance method: the receiver's class.
NatrunObject* InstanceProbe(const NatrunMethod*, void* self, void**)
{
    Record("instance %s", ClassOf(static_cast<NatrunObject*>(self)).c_str());
    return nullptr;
}

NatrunObject* Nothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

// ScriptTests.Countdown.MoveNext(): true twice, then false.
NatrunObject* CountdownMoveNext(const NatrunMethod*, void* self, void**)
{
    NatrunObject* countdown = static_cast<NatrunObject*>(self);
    NatrunClassField* left = natrun_class_get_field_from_name(natrun_object_get_class(countdown), "left");
    int value = 0;
    natrun_field_get_value(countdown, left, &value);
    const bool moved = value < 2;
    ++value;
    natrun_field_set_value(countdown, left, &value);
    return Box("Boolean", moved);
}

// The script methods and constructors of the host classes: the receiver's class.
NatrunObject* RecordUpdate(const NatrunMethod*, void* self, void**)
{
    Record("Update %s", ClassOf(static_cast<NatrunObject*>(self)).c_str());
    return nullptr;
}

NatrunObject* RecordConstructor(const NatrunMethod*, void* self, void**)
{
    Record("constructed %s", ClassOf(static_cast<NatrunObject*>(self)).c_str());
    return nullptr;
}

NatrunObject* ThrowingConstructor(const NatrunMethod*, void*, void**)
{
    return Raise("constructor failed");
}

// The constructor of ScriptTests.OrderMinus5, a DefaultExecutionOrder of -5.
NatrunObject* OrderMinus5Constructor(const NatrunMethod*, void* self, void**)
{
    NatrunObject* attribute = static_cast<NatrunObject*>(self);
    if (NatrunClassField* order = natrun_class_get_field_from_name(natrun_object_get_class(attribute), "m_Order"))
    {
        int value = -5;
        natrun_field_set_value(attribute, order, &value);
    }
    return nullptr;
}

class Builder
{
public:
    Builder(NatrunImage* image, const NatrunImage* core) : m_Image(image), m_Core(core) {}

    NatrunClass* Core(const char* name) const
    {
        return m_Core != nullptr ? natrun_class_from_name(m_Core, "OxlenEngine", name) : nullptr;
    }
    const NatrunType* CoreType(const char* name) const
    {
        NatrunClass* klass = Core(name);
        return klass != nullptr ? TypeOf(klass) : Corlib("Object");
    }
    NatrunClass* Class(const char* name, NatrunClass* parent, uint32_t flags = kPublic) const
    {
        return NamespacedClass("ScriptTests", name, parent, flags);
    }
    NatrunClass* NamespacedClass(const char* nameSpace, const char* name, NatrunClass* parent,
                                 uint32_t flags = kPublic) const
    {
        return natrunbuild_class_new(m_Image, nameSpace, name, parent, flags);
    }
    // Nested classes have no namespace of their own.
    NatrunClass* NestedClass(NatrunClass* outer, const char* name, NatrunClass* parent) const
    {
        NatrunClass* klass = NamespacedClass("", name, parent, kNatrunTypeAttributeNestedPublic);
        natrunbuild_class_set_declaring_type(klass, outer);
        return klass;
    }
    // A script method of no parameters that returns nothing.
    static void Plain(NatrunClass* klass, const char* name, uint32_t flags = kInstance)
    {
        natrunbuild_class_add_method(klass, name, Nothing, flags, nullptr, 0, nullptr, nullptr);
    }
    static void With(NatrunClass* klass, const char* name, std::initializer_list<const NatrunType*> parameters)
    {
        natrunbuild_class_add_method(klass, name, Nothing, kInstance, nullptr, static_cast<int>(parameters.size()),
                                     parameters.begin(), nullptr);
    }
    static void Probe(NatrunClass* klass, const char* name, NatrunMethodBody body, const NatrunType* result,
                      std::initializer_list<const NatrunType*> parameters)
    {
        natrunbuild_class_add_method(klass, name, body, kStatic, result, static_cast<int>(parameters.size()),
                                     parameters.begin(), nullptr);
    }

private:
    NatrunImage* m_Image;
    const NatrunImage* m_Core;
};

void BuildProbe(const Builder& build)
{
    NatrunClass* pair = build.Class("Pair", Corlib("System", "ValueType"), kPublic | kNatrunTypeAttributeSealed);
    natrunbuild_class_add_field(pair, "first", Corlib("Int32"), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(pair, "second", Corlib("Int32"), kNatrunFieldAttributePublic);

    const NatrunType* object = Corlib("Object");
    const NatrunType* boolean = Corlib("Boolean");
    const NatrunType* int32 = Corlib("Int32");
    const NatrunType* pointer = Corlib("IntPtr");
    const NatrunType* outObject = natrunbuild_type_by_reference(object, kNatrunParamAttributeOut);
    NatrunClass* probe =
        build.Class("Probe", nullptr, kPublic | kNatrunTypeAttributeAbstract | kNatrunTypeAttributeSealed);
    Builder::Probe(probe, "TakeRecord", TakeRecord, Corlib("String"), {});
    Builder::Probe(probe, "Bool", BoolProbe, nullptr, {boolean});
    Builder::Probe(probe, "Session", SessionProbe, nullptr, {int32, Corlib("Int64"), Corlib("Int64"), boolean});
    Builder::Probe(probe, "Connection", ConnectionProbe, nullptr, {Corlib("UInt64"), int32});
    Builder::Probe(probe, "Baseline", BaselineProbe, nullptr, {object, Corlib("Single"), Corlib("Single"), pointer});
    Builder::Probe(probe, "Culling", CullingProbe, nullptr, {object, TypeOf(pair), TypeOf(pair), pointer});
    Builder::Probe(probe, "String", StringProbe, nullptr, {Corlib("String")});
    Builder::Probe(probe, "Array", ArrayProbe, nullptr, {Corlib("Array"), pointer, int32});
    Builder::Probe(probe, "Out", OutProbe, boolean, {object, outObject, outObject, outObject});
    Builder::Probe(probe, "RefBool", RefBoolProbe, nullptr, {int32, natrunbuild_type_by_reference(boolean, 0)});
    Builder::Probe(probe, "RefIntThenThrow", RefIntThenThrowProbe, nullptr, {natrunbuild_type_by_reference(int32, 0)});
    Builder::Probe(probe, "Handler", HandlerProbe, boolean, {object, object});
    Builder::Probe(probe, "ThrowingHandler", ThrowingHandlerProbe, boolean, {object, object});
    Builder::Probe(probe, "IntResult", IntResultProbe, int32, {object, Corlib("String")});
    Builder::Probe(probe, "ObjectResult", ObjectResultProbe, object, {boolean});
    Builder::Probe(probe, "ArrayResult", ArrayResultProbe, Corlib("Array"), {});
    Builder::Probe(probe, "Throwing", ThrowingProbe, boolean, {});
    Builder::Probe(probe, "False", FalseProbe, boolean, {});
    Builder::Probe(probe, "TakeEvents", TakeEvents, Corlib("String"), {});
    Builder::Probe(probe, "Member", MemberProbe, object, {object, Corlib("String"), object});

    NatrunClass* target = build.Class("Target", nullptr);
    natrunbuild_class_add_method(target, "Instance", InstanceProbe, kInstance, nullptr, 0, nullptr, nullptr);

    // An enumerator for the coroutine steps of the engine assemblies.
    NatrunClass* countdown = build.Class("Countdown", nullptr);
    natrunbuild_class_add_interface(countdown, Corlib("System.Collections", "IEnumerator"));
    natrunbuild_class_add_field(countdown, "left", int32, kNatrunFieldAttributePublic);
    natrunbuild_class_add_method(countdown, "MoveNext", CountdownMoveNext, kInstance | kNatrunMethodAttributeVirtual,
                                 boolean, 0, nullptr, nullptr);
    natrunbuild_class_add_method(countdown, "get_Current", Nothing, kInstance | kNatrunMethodAttributeVirtual, object,
                                 0, nullptr, nullptr);
}

void BuildScriptClasses(const Builder& build)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    const NatrunType* enumerator = TypeOf(Corlib("System.Collections", "IEnumerator"));
    const NatrunType* int32 = Corlib("Int32");

    NatrunClass* plain = build.Class("Plain", behaviour);
    for (const char* name : {"Update", "LateUpdate", "Awake", "Start", "OnDestroy"})
        Builder::Plain(plain, name);
    Builder::Plain(plain, "FixedUpdate", kStatic);

    NatrunClass* coroutineStart = build.Class("CoroutineStart", behaviour);
    natrunbuild_class_add_method(coroutineStart, "Start", Nothing, kInstance, enumerator, 0, nullptr, nullptr);
    NatrunClass* coroutineUpdate = build.Class("CoroutineUpdate", behaviour);
    natrunbuild_class_add_method(coroutineUpdate, "Update", Nothing, kInstance, enumerator, 0, nullptr, nullptr);
    // Update(int) hides Plain's Update().
    Builder::With(build.Class("Derived", plain), "Update", {int32});

    build.Class("Abstract", behaviour, kPublic | kNatrunTypeAttributeAbstract);
    natrunbuild_class_set_generic_parameter_count(build.Class("Generic`1", behaviour), 1);
    build.Class("Asset", build.Core("ScriptableObject"));
    build.Class("Unrelated", nullptr);

    const NatrunType* renderTexture = build.CoreType("RenderTexture");
    Builder::With(build.Class("RenderImageKept", behaviour), "OnRenderImage", {renderTexture, renderTexture});
    Builder::With(build.Class("RenderImageBases", behaviour), "OnRenderImage",
                  {build.CoreType("Texture"), Corlib("Object")});
    Builder::With(build.Class("RenderImageOne", behaviour), "OnRenderImage", {renderTexture});
    Builder::With(build.Class("RenderImageWrong", behaviour), "OnRenderImage", {renderTexture, int32});
    Builder::With(build.Class("AudioFilter", behaviour), "OnAudioFilterRead",
                  {TypeOf(natrun_array_class_get(Corlib("System", "Single"), 1)), int32});

    // The handlers of the tests' messages (Tests/MonoScriptCacheTests.cpp declares them).
    NatrunClass* kept = build.Class("MessagesKept", behaviour);
    Builder::Plain(kept, "OnTestPlain");
    Builder::Plain(kept, "OnTestHidden");
    Builder::With(kept, "OnTestInt", {int32});
    Builder::With(kept, "OnTestComponent", {build.CoreType("Object")});
    Builder::With(kept, "OnTestAny", {TypeOf(plain)});
    Builder::With(kept, "OnLevelWasLoaded", {int32});
    Builder::With(build.Class("MessagesKeptAsObject", behaviour), "OnTestComponent", {Corlib("Object")});
    NatrunClass* rejected = build.Class("MessagesRejected", behaviour);
    Builder::With(rejected, "OnTestPlain", {int32});
    Builder::With(rejected, "OnTestInt", {int32, int32});
    Builder::With(rejected, "OnTestRef", {natrunbuild_type_by_reference(int32, 0)});
    Builder::With(rejected, "OnTestOut", {natrunbuild_type_by_reference(int32, kNatrunParamAttributeOut)});
    Builder::With(rejected, "OnTestIn", {natrunbuild_type_by_reference(int32, kNatrunParamAttributeIn)});
    Builder::With(rejected, "OnTestComponent", {build.CoreType("Behaviour")});
    Builder::With(rejected, "OnTestWrong", {Corlib("String")});

    Builder::Plain(build.Class("StateMachine", behaviour), "OnStateEnter");

    NatrunClass* order = build.Class("OrderMinus5", build.Core("DefaultExecutionOrder"));
    natrunbuild_class_add_method(order, ".ctor", OrderMinus5Constructor, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_attribute(build.Class("Ordered", behaviour), order);
}

// Classes that script components host: two that update (recording their calls and their
// construction), one without script methods, one whose constructor throws.
void BuildHostClasses(const Builder& build)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    for (const char* name : {"HostUpdating", "HostOther"})
    {
        NatrunClass* klass = build.Class(name, behaviour);
        natrunbuild_class_add_method(klass, ".ctor", RecordConstructor, kInstance, nullptr, 0, nullptr, nullptr);
        natrunbuild_class_add_method(klass, "Update", RecordUpdate, kInstance, nullptr, 0, nullptr, nullptr);
    }
    build.Class("HostIdle", behaviour);
    natrunbuild_class_add_method(build.Class("HostThrowing", behaviour), ".ctor", ThrowingConstructor, kInstance,
                                 nullptr, 0, nullptr, nullptr);
}

void BuildComponentClasses(const Builder& build)
{
    NatrunClass* extension = build.Core("ExtensionOfNativeClassAttribute");
    NatrunClass* component = build.Core("Component");
    NatrunClass* base = build.Class("BaseExtension", component);
    NatrunClass* middle = build.Class("MiddleExtension", base);
    NatrunClass* leaf = build.Class("LeafComponent", middle);
    NatrunClass* attributed = build.Class("AttributedObject", nullptr);
    for (NatrunClass* klass : {base, middle, attributed})
        natrunbuild_class_add_attribute(klass, extension);
    Builder::Plain(leaf, "Update");
    build.Class("PlainComponent", component);
    build.Class("LaterAttributed", component);
}

// Script classes with component rules (namespace "Rules"): required components, one per game object,
// abstract. "WithoutScript" is left without a script asset by the tests.
void BuildComponentRuleClasses(const Builder& build, NatrunClass* life)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    NatrunClass* require = build.Core("RequireComponent");
    auto make = [&](const char* name, NatrunClass* parent, uint32_t flags = kPublic)
    { return build.NamespacedClass("Rules", name, parent, flags); };
    auto requiring = [&](const char* name, NatrunClass* required)
    {
        const NatrunAttributeValue value[] = {{"m_Type0", 0, required}};
        natrunbuild_class_add_attribute_with_values(make(name, behaviour), require, 1, value);
    };
    requiring("NeedsLife", life);
    requiring("NeedsTransform", build.Core("Transform"));
    requiring("NeedsUnscripted", make("WithoutScript", behaviour));
    NatrunClass* single = make("Single", behaviour);
    natrunbuild_class_add_attribute(single, build.Core("DisallowMultipleComponent"));
    make("SingleChild", single);
    make("Abstract", behaviour, kPublic | kNatrunTypeAttributeAbstract);
}

// The script assets' naming: nested classes, the global namespace, a namespace of several parts,
// and a class name that two namespaces share.
void BuildAssetClasses(const Builder& build)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    NatrunClass* outer = build.NamespacedClass("N", "Outer", behaviour);
    NatrunClass* middle = build.NestedClass(outer, "Middle", behaviour);
    build.NestedClass(middle, "Inner", behaviour);
    build.NamespacedClass("", "GlobalScript", behaviour);
    build.NamespacedClass("Multi.Part.Space", "Deep", behaviour);
    build.NamespacedClass("Other", "Plain", behaviour);
}

// The script component's classes. Every life-cycle method and message records its name.
NatrunObject* RecordName(const NatrunMethod* method, void*, void**)
{
    Event(natrun_method_get_name(method));
    return nullptr;
}

// A message with an argument: its name and what it received.
NatrunObject* RecordObjectArgument(const NatrunMethod* method, void*, void** arguments)
{
    Event(std::string(natrun_method_get_name(method)) + "(" + ClassOf(Ref(arguments, 0)) + ")");
    return nullptr;
}

NatrunObject* RecordIntArgument(const NatrunMethod* method, void*, void** arguments)
{
    Event(std::string(natrun_method_get_name(method)) + "(" + std::to_string(Arg<int>(arguments, 0)) + ")");
    return nullptr;
}

NatrunObject* RecordFloatArgument(const NatrunMethod* method, void*, void** arguments)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s(%g)", natrun_method_get_name(method), Arg<float>(arguments, 0));
    Event(text);
    return nullptr;
}

NatrunObject* RecordDoubleArgument(const NatrunMethod* method, void*, void** arguments)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s(%g)", natrun_method_get_name(method), Arg<double>(arguments, 0));
    Event(text);
    return nullptr;
}

NatrunObject* RecordBoolArgument(const NatrunMethod* method, void*, void** arguments)
{
    Event(std::string(natrun_method_get_name(method)) + (Arg<bool>(arguments, 0) ? "(true)" : "(false)"));
    return nullptr;
}

NatrunObject* RecordStringArgument(const NatrunMethod* method, void*, void** arguments)
{
    Event(std::string(natrun_method_get_name(method)) + "(" + Utf8(Ref(arguments, 0)) + ")");
    return nullptr;
}

NatrunObject* RecordThenThrow(const NatrunMethod* method, void*, void**)
{
    Event(natrun_method_get_name(method));
    return Raise("script failed");
}

NatrunClass* s_Routine = nullptr;
NatrunClass* s_WaitForSeconds = nullptr;

void SetObjectFieldOf(NatrunObject* object, const char* name, NatrunObject* value)
{
    natrun_field_set_value_object(object, natrun_class_get_field_from_name(natrun_object_get_class(object), name),
                                  value);
}

NatrunObject** ElementSlot(NatrunObject* array, int index)
{
    return reinterpret_cast<NatrunObject**>(reinterpret_cast<char*>(array) + natrun_array_object_header_size() +
                                            index * sizeof(NatrunObject*));
}

// ScriptTests.Routine.MoveNext: steps "count" times, recording "<label> <step>", then "<label> done";
// the step numbered "throwAt" (from 1) throws instead.
NatrunObject* RoutineMoveNext(const NatrunMethod*, void* self, void**)
{
    NatrunObject* routine = static_cast<NatrunObject*>(self);
    const std::string label = Utf8(ObjectFieldOf(routine, "label"));
    const int position = FieldOf<int>(routine, "position");
    if (position >= FieldOf<int>(routine, "count"))
    {
        Event(label + " done");
        return Box("Boolean", false);
    }
    SetFieldOf(routine, "position", position + 1);
    if (position + 1 == FieldOf<int>(routine, "throwAt"))
        return Raise("step failed");
    Event(label + " " + std::to_string(position));
    return Box("Boolean", true);
}

// The yield of the step just run: "yields"[step], null beyond the array.
NatrunObject* RoutineCurrent(const NatrunMethod*, void* self, void**)
{
    NatrunObject* routine = static_cast<NatrunObject*>(self);
    NatrunObject* yields = ObjectFieldOf(routine, "yields");
    const int step = FieldOf<int>(routine, "position") - 1;
    if (yields == nullptr || step < 0 ||
        step >= static_cast<int>(natrun_array_length(reinterpret_cast<NatrunArray*>(yields))))
        return nullptr;
    return *ElementSlot(yields, step);
}

NatrunObject* NewRoutine(const char* label, int count, std::initializer_list<NatrunObject*> yields)
{
    NatrunObject* routine = natrun_object_new(s_Routine);
    SetObjectFieldOf(routine, "label", NewString(label));
    SetFieldOf(routine, "count", count);
    NatrunObject* array = reinterpret_cast<NatrunObject*>(natrun_array_new(Corlib("System", "Object"), yields.size()));
    int index = 0;
    for (NatrunObject* value : yields)
        natrun_gc_wbarrier_set_field(array, reinterpret_cast<void**>(ElementSlot(array, index++)), value);
    SetObjectFieldOf(routine, "yields", array);
    return routine;
}

NatrunObject* NewWaitForSeconds(float seconds)
{
    NatrunObject* wait = natrun_object_new(s_WaitForSeconds);
    SetFieldOf(wait, "m_Seconds", seconds);
    return wait;
}

// Sample.Spinner.Start: a coroutine yielding null, then WaitForSeconds(0.5), then a nested one.
NatrunObject* SpinnerStart(const NatrunMethod*, void*, void**)
{
    Event("Start");
    return NewRoutine("Start", 3, {nullptr, NewWaitForSeconds(0.5f), NewRoutine("Nested", 1, {})});
}

// Sample.Spinner.Awake: the stored plain values, the nested struct's among them.
NatrunObject* SpinnerAwake(const NatrunMethod*, void* self, void**)
{
    NatrunObject* spinner = static_cast<NatrunObject*>(self);
    struct Tilt
    {
        int32_t x, y;
    };
    const Tilt tilt = FieldOf<Tilt>(spinner, "tilt");
    char values[128];
    std::snprintf(values, sizeof(values), "Awake count=%d label=%s speed=%g tilt=%d,%d",
                  FieldOf<int32_t>(spinner, "count"), Utf8(ObjectFieldOf(spinner, "label")).c_str(),
                  static_cast<double>(FieldOf<float>(spinner, "speed")), tilt.x, tilt.y);
    Event(values);
    return nullptr;
}

// ScriptTests.Starter.Counted(): two steps yielding null; Immediate(): none.
NatrunObject* StarterCounted(const NatrunMethod*, void*, void**)
{
    return NewRoutine("Counted", 2, {});
}

NatrunObject* StarterImmediate(const NatrunMethod*, void*, void**)
{
    return NewRoutine("Immediate", 0, {});
}

// ScriptTests.Starter.WithArgument(int): one step per unit of the argument.
NatrunObject* StarterWithArgument(const NatrunMethod*, void*, void** arguments)
{
    return NewRoutine("WithArgument", Arg<int>(arguments, 0), {});
}

void BuildScriptComponentClasses(const Builder& build)
{
    NatrunClass* behaviour = build.Core("DuviZaderadir");
    const NatrunType* object = Corlib("Object");
    const NatrunType* int32 = Corlib("Int32");
    const NatrunType* enumerator = TypeOf(Corlib("System.Collections", "IEnumerator"));
    s_WaitForSeconds = build.Core("WaitForSeconds");

    s_Routine = build.Class("Routine", nullptr);
    natrunbuild_class_add_interface(s_Routine, Corlib("System.Collections", "IEnumerator"));
    natrunbuild_class_add_field(s_Routine, "label", Corlib("String"), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(s_Routine, "yields", TypeOf(natrun_array_class_get(Corlib("System", "Object"), 1)),
                                kNatrunFieldAttributePublic);
    for (const char* field : {"count", "position", "throwAt"})
        natrunbuild_class_add_field(s_Routine, field, int32, kNatrunFieldAttributePublic);
    natrunbuild_class_add_method(s_Routine, "MoveNext", RoutineMoveNext, kInstance | kNatrunMethodAttributeVirtual,
                                 Corlib("Boolean"), 0, nullptr, nullptr);
    natrunbuild_class_add_method(s_Routine, "get_Current", RoutineCurrent, kInstance | kNatrunMethodAttributeVirtual,
                                 object, 0, nullptr, nullptr);

    const char* const lifeCycle[] = {"Awake",  "OnEnable",   "OnDisable",   "OnDestroy",          "Start",
                                     "Update", "LateUpdate", "FixedUpdate", "RecordCancellation", "Reset"};
    NatrunClass* life = build.Class("Life", behaviour);
    for (const char* name : lifeCycle)
        natrunbuild_class_add_method(life, name, RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    BuildComponentRuleClasses(build, life);
    NatrunClass* lifeAsset = build.Class("LifeAsset", build.Core("ScriptableObject"));
    for (const char* name : {"Awake", "OnEnable", "OnDisable", "OnDestroy"})
        natrunbuild_class_add_method(lifeAsset, name, RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    NatrunClass* throwingAwake = build.Class("ThrowingAwake", behaviour);
    natrunbuild_class_add_method(throwingAwake, "Awake", RecordThenThrow, kInstance, nullptr, 0, nullptr, nullptr);
    for (const char* name : {"OnEnable", "OnDisable", "Update"})
        natrunbuild_class_add_method(throwingAwake, name, RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(build.Class("GUIScript", behaviour), "OnGUI", RecordName, kInstance, nullptr, 0,
                                 nullptr, nullptr);

    // Message handlers of the message tests' messages (Tests/DuviZaderadirMessageTests.cpp).
    NatrunClass* messages = build.Class("Messages", behaviour);
    natrunbuild_class_add_method(messages, "OnCollisionEnter", RecordObjectArgument, kInstance, nullptr, 1, &object,
                                 nullptr);
    natrunbuild_class_add_method(messages, "OnWillRenderObject", RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(messages, "OnAnimatorIK", RecordIntArgument, kInstance, nullptr, 1, &int32, nullptr);
    const NatrunType* single = Corlib("Single");
    natrunbuild_class_add_method(messages, "OnJointBreak", RecordFloatArgument, kInstance, nullptr, 1, &single,
                                 nullptr);
    const NatrunType* boolean = Corlib("Boolean");
    natrunbuild_class_add_method(messages, "OnApplicationPause", RecordBoolArgument, kInstance, nullptr, 1, &boolean,
                                 nullptr);
    // Declared without the parameter its message carries.
    natrunbuild_class_add_method(messages, "OnApplicationFocus", RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    const NatrunType* routine = TypeOf(s_Routine);
    natrunbuild_class_add_method(messages, "OnControllerColliderHit", RecordObjectArgument, kInstance, nullptr, 1,
                                 &routine, nullptr);
    natrunbuild_class_add_method(messages, "OnBecameVisible", StarterCounted, kInstance, enumerator, 0, nullptr,
                                 nullptr);

    // The checked calls: one method per parameter kind.
    NatrunClass* checked = build.Class("Checked", behaviour);
    const NatrunType* dbl = Corlib("Double");
    const NatrunType* str = Corlib("String");
    struct CheckedRow
    {
        const char* name;
        NatrunMethodBody body;
        std::initializer_list<const NatrunType*> parameters;
    };
    const CheckedRow rows[] = {
        {"TakeNothing", RecordName, {}},
        {"TakeInt", RecordIntArgument, {int32}},
        {"TakeFloat", RecordFloatArgument, {single}},
        {"TakeDouble", RecordDoubleArgument, {dbl}},
        {"TakeBool", RecordBoolArgument, {boolean}},
        {"TakeString", RecordStringArgument, {str}},
        {"TakeObject", RecordObjectArgument, {object}},
        {"TakeRoutine", RecordObjectArgument, {routine}},
        {"TakeTwo", RecordName, {int32, int32}},
        {"TakeRef", RecordName, {natrunbuild_type_by_reference(int32, 0)}},
        {"TakeOut", RecordName, {natrunbuild_type_by_reference(int32, kNatrunParamAttributeOut)}},
        {"TakeIn", RecordName, {natrunbuild_type_by_reference(int32, kNatrunParamAttributeIn)}},
    };
    for (const CheckedRow& row : rows)
        natrunbuild_class_add_method(checked, row.name, row.body, kInstance, nullptr,
                                     static_cast<int>(row.parameters.size()), row.parameters.begin(), nullptr);

    // Coroutines started by name.
    NatrunClass* starter = build.Class("Starter", behaviour);
    natrunbuild_class_add_method(starter, "Counted", StarterCounted, kInstance, enumerator, 0, nullptr, nullptr);
    natrunbuild_class_add_method(starter, "Immediate", StarterImmediate, kInstance, enumerator, 0, nullptr, nullptr);
    natrunbuild_class_add_method(starter, "WithArgument", StarterWithArgument, kInstance, enumerator, 1, &int32,
                                 nullptr);
    natrunbuild_class_add_method(starter, "Plain", RecordName, kInstance, nullptr, 0, nullptr, nullptr);

    // OnRenderImage with the image-effect attributes.
    const NatrunType* renderTexture = build.CoreType("RenderTexture");
    const NatrunType* textures[] = {renderTexture, renderTexture};
    struct EffectRow
    {
        const char* className;
        std::initializer_list<const char*> attributes;
    };
    const EffectRow effects[] = {
        {"EffectOpaqueScaled", {"ImageEffectOpaque", "ImageEffectAfterScale"}},
        {"EffectScaled", {"ImageEffectAfterScale", "ImageEffectTransformsToLDR"}},
        {"EffectPlain", {"ImageEffectUsesCommandBuffer"}},
    };
    for (const EffectRow& row : effects)
    {
        NatrunMethod* method = natrunbuild_class_add_method(build.Class(row.className, behaviour), "OnRenderImage",
                                                            RecordName, kInstance, nullptr, 2, textures, nullptr);
        for (const char* attribute : row.attributes)
            natrunbuild_method_add_attribute(method, build.Core(attribute));
    }

    // The sample script and its stored fields: plain values, a private serialized string, a list,
    // a nested struct, a game object and two references serialized by reference.
    constexpr uint32_t kSerializable = kPublic | kNatrunTypeAttributeSerializable;
    NatrunClass* tilt = build.NamespacedClass("Sample", "Tilt", Corlib("System", "ValueType"),
                                              kSerializable | kNatrunTypeAttributeSealed);
    natrunbuild_class_add_field(tilt, "x", int32, kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(tilt, "y", int32, kNatrunFieldAttributePublic);
    NatrunClass* step = build.NamespacedClass("Sample", "Step", nullptr, kSerializable);
    natrunbuild_class_add_field(step, "value", int32, kNatrunFieldAttributePublic);
    NatrunClass* spinner = build.NamespacedClass("Sample", "Spinner", behaviour);
    natrunbuild_class_add_field(spinner, "count", int32, kNatrunFieldAttributePublic);
    NatrunClassField* label =
        natrunbuild_class_add_field(spinner, "label", Corlib("String"), kNatrunFieldAttributePrivate);
    natrunbuild_field_add_attribute(label, build.Core("SerializeField"));
    natrunbuild_class_add_field(spinner, "speed", Corlib("Single"), kNatrunFieldAttributePublic);
    NatrunClass* int32Class = Corlib("System", "Int32");
    natrunbuild_class_add_field(
        spinner, "steps",
        TypeOf(natrunbuild_class_inflate(Corlib("System.Collections.Generic", "List`1"), 1, &int32Class)),
        kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(spinner, "tilt", TypeOf(tilt), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(spinner, "target", build.CoreType("GameObject"), kNatrunFieldAttributePublic);
    for (const char* name : {"first", "second"})
        natrunbuild_field_add_attribute(
            natrunbuild_class_add_field(spinner, name, TypeOf(step), kNatrunFieldAttributePublic),
            build.Core("SerializeReference"));
    natrunbuild_class_add_method(spinner, "Awake", SpinnerAwake, kInstance, nullptr, 0, nullptr, nullptr);
    for (const char* name : {"OnEnable", "OnDisable", "OnDestroy", "Update"})
        natrunbuild_class_add_method(spinner, name, RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(spinner, "Start", SpinnerStart, kInstance, enumerator, 0, nullptr, nullptr);

    // A script of the scene-loading tests: its life cycle and the scene-loaded message.
    NatrunClass* watcher = build.NamespacedClass("Sample", "LevelWatcher", behaviour);
    for (const char* name : {"Awake", "OnEnable", "OnDisable", "OnDestroy"})
        natrunbuild_class_add_method(watcher, name, RecordName, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(watcher, "OnLevelWasLoaded", RecordIntArgument, kInstance, nullptr, 1, &int32,
                                 nullptr);
}
} // namespace

// ScriptTestsStructArrays.cpp.
void BuildStructArrayHolder(NatrunImage* image);

extern "C" __attribute__((visibility("default"))) void NatrunRegisterAssembly(NatrunImage* image)
{
    const NatrunImage* core = nullptr;
    if (const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), "OxlenEngine.CoreModule.dll"))
        core = natrun_assembly_get_image(assembly);
    const Builder build(image, core);
    BuildProbe(build);
    BuildScriptClasses(build);
    BuildHostClasses(build);
    BuildComponentClasses(build);
    BuildAssetClasses(build);
    BuildStructArrayHolder(image);
    BuildManagedFieldsTestClasses(image, core);
    BuildJSONTestClasses(image, core);
    BuildManagedWriteTestClasses(image, core);
    BuildScriptComponentClasses(build);
    BuildTolerantRemapTestClasses(image, core);
    BuildAssetCollectionTestClasses(image, core);
}
