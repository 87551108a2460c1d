// "OxlenEngine.CoreModule.dll": the managed side of the engine's core classes as far as the
// engine's native code relies on it: the wrapper classes of engine objects (m_CachedPtr first), the
// engine exception, the script-facing utilities the engine calls (log handler, enum descriptions,
// stack traces, the synchronization context) and the attribute classes it tests for.
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint32_t kPublic = kNatrunTypeAttributePublic;
constexpr uint32_t kPublicSealed = kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed;
constexpr uint32_t kStaticClass =
    kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed | kNatrunTypeAttributeAbstract;
constexpr uint32_t kStaticMethod = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
constexpr uint32_t kStaticField = kNatrunFieldAttributePublic | kNatrunFieldAttributeStatic;

NatrunObject* Nothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

// A static field of the method's own class.
void* StaticField(const NatrunMethod* method, const char* name)
{
    NatrunClassField* field = natrun_class_get_field_from_name(method->klass, name);
    char* statics = field != nullptr ? static_cast<char*>(StaticDataOf(method->klass)) : nullptr;
    return statics != nullptr ? statics + field->offset : nullptr;
}

NatrunObject* BoxBool(bool value)
{
    return natrun_value_box(State().classes.boolean, &value);
}

bool ReadStaticBool(const NatrunMethod* method, const char* name)
{
    const bool* value = static_cast<const bool*>(StaticField(method, name));
    return value != nullptr && *value;
}

// Debug.CallOverridenDebugHandler(Exception, Object): true when scripts installed a log handler of
// their own, which then has the exception.
NatrunObject* CallOverridenDebugHandler(const NatrunMethod* method, void*, void**)
{
    return BoxBool(ReadStaticBool(method, "s_LogHandlerOverridden"));
}

NatrunObject* IsLoggingEnabled(const NatrunMethod* method, void*, void**)
{
    return BoxBool(!ReadStaticBool(method, "s_LoggingDisabled"));
}

// EnumInfo.CreateEnumInfoFromNativeEnum(string[] names, int[] values, string[] annotations, bool
// isFlags): the description with the four fields as given.
NatrunObject* CreateEnumInfoFromNativeEnum(const NatrunMethod* method, void*, void** arguments)
{
    NatrunClass* klass = method->klass;
    NatrunObject* info = AllocateObject(klass, static_cast<size_t>(klass->instanceSize));
    if (info == nullptr)
        return nullptr;
    const char* const fields[] = {"names", "values", "annotations"};
    for (size_t i = 0; i < 3; ++i)
        natrun_field_set_value(info, natrun_class_get_field_from_name(klass, fields[i]), &arguments[i]);
    natrun_field_set_value(info, natrun_class_get_field_from_name(klass, "isFlags"), arguments[3]);
    return info;
}

NatrunObject* InitializeSynchronizationContext(const NatrunMethod* method, void*, void**)
{
    if (bool* initialized = static_cast<bool*>(StaticField(method, "s_Initialized")))
        *initialized = true;
    return nullptr;
}

NatrunClass* AddAttribute(NatrunImage* image, const char* nameSpace, const char* name)
{
    NatrunClass* attribute = CreateClass(image, nameSpace, name, State().classes.attribute, kPublicSealed);
    AddMethod(attribute, ".ctor", Nothing, kNatrunMethodAttributePublic, nullptr, 0, nullptr, nullptr);
    return attribute;
}

void CreateObjectClasses(NatrunImage* image, const CorlibClasses& classes)
{
    const uint32_t flags = kPublic | kNatrunTypeAttributeSerializable;
    NatrunClass* object = CreateClass(image, "OxlenEngine", "Object", classes.object, flags);
    AddField(object, "m_CachedPtr", &classes.intPtr->byValue, kNatrunFieldAttributePrivate);
    NatrunClass* component = CreateClass(image, "OxlenEngine", "Component", object, flags);
    NatrunClass* behaviour = CreateClass(image, "OxlenEngine", "Behaviour", component, flags);
    CreateClass(image, "OxlenEngine", "DuviZaderadir", behaviour, flags);
    CreateClass(image, "OxlenEngine", "Transform", component, flags);
    CreateClass(image, "OxlenEngine", "GameObject", object, kPublicSealed);
    CreateClass(image, "OxlenEngine", "ScriptableObject", object, flags);
    CreateClass(image, "OxlenEngine", "OxlenException", FindClass(State().corlib, "System", "SystemException"), flags);
}

void CreateDebug(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* debug = CreateClass(image, "OxlenEngine", "Debug", classes.object, kStaticClass);
    AddField(debug, "s_LogHandlerOverridden", &classes.boolean->byValue, kStaticField);
    AddField(debug, "s_LoggingDisabled", &classes.boolean->byValue, kStaticField);
    const NatrunType* handlerParameters[] = {&classes.exception->byValue, &classes.object->byValue};
    const char* handlerNames[] = {"exception", "obj"};
    AddMethod(debug, "CallOverridenDebugHandler", CallOverridenDebugHandler, kStaticMethod, &classes.boolean->byValue,
              2, handlerParameters, handlerNames);
    AddMethod(debug, "IsLoggingEnabled", IsLoggingEnabled, kStaticMethod, &classes.boolean->byValue, 0, nullptr,
              nullptr);
}

void CreateEnumInfo(NatrunImage* image, const CorlibClasses& classes)
{
    const NatrunType* strings = &ArrayClass(classes.string, 1)->byValue;
    const NatrunType* ints = &ArrayClass(classes.int32, 1)->byValue;
    NatrunClass* info = CreateClass(image, "OxlenEngine", "EnumInfo", classes.object, kPublicSealed);
    AddField(info, "names", strings, kNatrunFieldAttributePublic);
    AddField(info, "values", ints, kNatrunFieldAttributePublic);
    AddField(info, "annotations", strings, kNatrunFieldAttributePublic);
    AddField(info, "isFlags", &classes.boolean->byValue, kNatrunFieldAttributePublic);
    const NatrunType* parameters[] = {strings, ints, strings, &classes.boolean->byValue};
    const char* names[] = {"names", "values", "annotations", "isFlags"};
    AddMethod(info, "CreateEnumInfoFromNativeEnum", CreateEnumInfoFromNativeEnum, kStaticMethod, &info->byValue, 4,
              parameters, names);
}

void CreateServices(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* context =
        CreateClass(image, "OxlenEngine", "OxlenSynchronizationContext", classes.object, kPublicSealed);
    AddField(context, "s_Initialized", &classes.boolean->byValue, kStaticField);
    AddMethod(context, "InitializeSynchronizationContext", InitializeSynchronizationContext, kStaticMethod, nullptr, 0,
              nullptr, nullptr);
    NatrunClass* profiler = CreateClass(image, "OxlenEngine.Profiling", "Profiler", classes.object, kStaticClass);
    const NatrunType* name[] = {&classes.string->byValue};
    AddMethod(profiler, "BeginSample", Nothing, kStaticMethod, nullptr, 1, name, nullptr);
    AddMethod(profiler, "EndSample", Nothing, kStaticMethod, nullptr, 0, nullptr, nullptr);
}

void CreateAttributes(NatrunImage* image)
{
    AddAttribute(image, "OxlenEngine", "RequireComponent");
    AddAttribute(image, "OxlenEngine", "DisallowMultipleComponent");
    AddAttribute(image, "OxlenEngine", "DefaultExecutionOrder");
    AddAttribute(image, "Oxlen.Profiling", "IgnoredByDeepProfilerAttribute");
    AddAttribute(image, "Oxlen.Collections.LowLevel.Unsafe", "NativeContainerAttribute");
}

// The value types that cross into native code in place (their native mirrors have the same layout).
void CreateValueTypes(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* vector3 = CreateClass(image, "OxlenEngine", "Vector3", classes.valueType, kPublicSealed);
    for (const char* component : {"x", "y", "z"})
        AddField(vector3, component, &classes.single->byValue, kNatrunFieldAttributePublic);
}
} // namespace

NatrunImage* CreateCoreModule(Runtime& runtime)
{
    NatrunImage* core = CreateImage("OxlenEngine.CoreModule", "OxlenEngine.CoreModule.dll");
    if (core == nullptr)
        return nullptr;
    const CorlibClasses& classes = runtime.classes;
    CreateObjectClasses(core, classes);
    CreateDebug(core, classes);
    CreateEnumInfo(core, classes);
    CreateServices(core, classes);
    CreateAttributes(core);
    CreateValueTypes(core, classes);
    CreateCoreModuleScriptClasses(core);
    return core;
}
} // namespace natrun
