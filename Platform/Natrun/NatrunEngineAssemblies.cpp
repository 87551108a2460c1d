// The engine's own managed assemblies, built in: "OxlenEngine.CoreModule.dll" (NatrunCoreModule.cpp)
// with the stack-trace utility added here, and "OxlenEngine.dll", the engine's first assembly, with
// the handler of unhandled exceptions, both written by hand where the engine relies on what their
// classes do; then every engine assembly gets the neutral rest of the engine's managed surface
// (NatrunStubAssemblies.h), the hand-written classes and members left as they are.
#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"
#include "Platform/Natrun/NatrunStubAssemblies.h"
#include "Platform/Natrun/NatrunThreads.h"

namespace natrun
{
namespace
{
// One line per managed frame of the calling thread, innermost first, in the managed form
// "Namespace.Class:Method(ParameterType,...)"; `skip` frames are left out (the utility's own).
String ManagedStackTrace(int skip)
{
    String trace;
    const ThreadState* thread = CurrentThreadState();
    const int recorded = thread->depth < kMaxRecordedFrames ? thread->depth : kMaxRecordedFrames;
    for (int i = recorded - 1 - skip; i >= 0; --i)
    {
        const NatrunMethod* method = thread->frames[i];
        trace += FullName(method->klass);
        trace += ':';
        trace += method->name;
        trace += '(';
        for (size_t p = 0; p < method->parameters.size(); ++p)
        {
            if (p > 0)
                trace += ',';
            const NatrunClass* klass = natrun_class_from_type(method->parameters[p]);
            trace += klass != nullptr ? klass->name : String("?");
        }
        trace += ")\n";
    }
    return trace;
}

NatrunObject* ExtractStackTrace(const NatrunMethod*, void*, void**)
{
    const String trace = ManagedStackTrace(1);
    return NewStringFromUtf8(trace.data(), trace.size());
}

// (Exception, out string message, out string stackTrace): the message is "Class: text", the class
// named without its namespace.
NatrunObject* ExtractStringFromExceptionInternal(const NatrunMethod*, void*, void** arguments)
{
    const NatrunException* exception = static_cast<const NatrunException*>(arguments[0]);
    if (exception == nullptr)
        Raise(natrun_get_exception_argument_null("exception"));
    String condition = exception->klass->name;
    condition += ": ";
    if (exception->message != nullptr)
    {
        char* text = StringToHostUtf8(exception->message);
        condition += text;
        natrun_free(text);
    }
    natrun_gc_wbarrier_set_field(nullptr, static_cast<void**>(arguments[1]),
                                 NewStringFromUtf8(condition.data(), condition.size()));
    *static_cast<NatrunString**>(arguments[2]) = exception->stackTrace;
    return nullptr;
}

// SetProjectFolder(string): the folder that stack traces name files relative to.
NatrunObject* SetProjectFolder(const NatrunMethod* method, void*, void** arguments)
{
    NatrunClassField* field = natrun_class_get_field_from_name(method->klass, "projectFolder");
    natrun_field_static_set_value(field, &arguments[0]);
    return nullptr;
}

NatrunObject* RegisterUECatcher(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

void CreateStackTraceUtility(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* utility =
        CreateClass(image, "OxlenEngine", "StackTraceUtility", classes.object,
                    kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed | kNatrunTypeAttributeAbstract);
    const uint32_t flags = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
    AddField(utility, "projectFolder", &classes.string->byValue,
             kNatrunFieldAttributePrivate | kNatrunFieldAttributeStatic);
    AddMethod(utility, "ExtractStackTrace", ExtractStackTrace, flags, &classes.string->byValue, 0, nullptr, nullptr);
    const NatrunType* folder[] = {&classes.string->byValue};
    const char* folderName[] = {"folder"};
    AddMethod(utility, "SetProjectFolder", SetProjectFolder, flags, nullptr, 1, folder, folderName);
    NatrunType* outString = CreateType();
    *outString = classes.string->byValue;
    outString->byRef = true;
    outString->attributes = kNatrunParamAttributeOut;
    const NatrunType* parameters[] = {&classes.exception->byValue, outString, outString};
    const char* names[] = {"exception", "message", "stackTrace"};
    AddMethod(utility, "ExtractStringFromExceptionInternal", ExtractStringFromExceptionInternal, flags, nullptr, 3,
              parameters, names);
}

NatrunImage* BuiltInImage(const Runtime& runtime, const char* name)
{
    for (NatrunImage* image : runtime.images)
    {
        if (image->library == nullptr && image->name == name)
            return image;
    }
    return nullptr;
}

void CreateStubAssemblies(Runtime& runtime)
{
    for (size_t i = 0; i < stubs::kStubAssemblyCount; ++i)
    {
        const stubs::StubAssembly& assembly = stubs::kStubAssemblies[i];
        NatrunImage* image = BuiltInImage(runtime, assembly.name);
        if (image == nullptr)
            image = CreateImage(assembly.name, assembly.fileName);
        if (image != nullptr)
            stubs::BuildStubAssembly(image, assembly, nullptr);
    }
}
} // namespace

void CreateEngineAssemblies(Runtime& runtime)
{
    const CorlibClasses& classes = runtime.classes;
    NatrunImage* core = CreateCoreModule(runtime);
    if (core != nullptr)
        CreateStackTraceUtility(core, classes);
    NatrunImage* engine = CreateImage("OxlenEngine", "OxlenEngine.dll");
    if (engine == nullptr)
        return;
    if (core != nullptr)
        CreateAPIUpdatingClasses(core, engine);
    NatrunClass* handler =
        CreateClass(engine, "OxlenEngine", "UnhandledExceptionHandler", classes.object,
                    kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed | kNatrunTypeAttributeAbstract);
    AddMethod(handler, "RegisterUECatcher", RegisterUECatcher,
              kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, nullptr, 0, nullptr, nullptr);
    CreateStubAssemblies(runtime);
    // Script classes extend the engine's script component through the managed DuviZaderadir: adding a
    // component of a script class finds its native type by this attribute.
    if (core != nullptr)
    {
        NatrunClass* extension = FindClass(core, "OxlenEngine", "ExtensionOfNativeClassAttribute");
        NatrunClass* behaviour = FindClass(core, "OxlenEngine", "DuviZaderadir");
        if (extension != nullptr && behaviour != nullptr)
            natrunbuild_class_add_attribute(behaviour, extension);
    }
}
} // namespace natrun
