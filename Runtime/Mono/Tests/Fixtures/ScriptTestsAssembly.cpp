// "ScriptTests.dll", the script classes of the tests of the script class caches and of the generated
// class tables, proxies and typed callers, written in C++ as the runtime's builder makes them.
//
// ScriptTests.Probe answers the typed callers: each of its methods takes the arguments of one caller,
// records them as text (TakeRecord returns and forgets it), writes its ref and out arguments, and
// some throw. The other classes are script classes of every kind with the script methods and message
// handlers whose checks the caches make, and the classes that the tests' script components host.
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Runtime/Mono/Tests/Fixtures/ManagedFieldsTestClasses.h"

namespace
{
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

std::string Utf8(NatrunObject* object)
{
    NatrunString* string = reinterpret_cast<NatrunString*>(object);
    if (string == nullptr)
        return "null";
    std::string text;
    const uint16_t* chars = natrun_string_chars(string);
    for (int i = 0; i < natrun_string_length(string); ++i)
        text.push_back(static_cast<char>(chars[i]));
    return text;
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
}
