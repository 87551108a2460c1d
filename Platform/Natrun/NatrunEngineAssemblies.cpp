// The engine's own managed assemblies, built in: "OxlenEngine.CoreModule.dll" with the base class
// of every engine object's wrapper, and "OxlenEngine.dll" with the stack-trace utility. Their
// classes grow with what the engine's code expects of its managed side.
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"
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

// (Exception, out string message, out string stackTrace).
NatrunObject* ExtractStringFromExceptionInternal(const NatrunMethod*, void*, void** arguments)
{
    const NatrunException* exception = static_cast<const NatrunException*>(arguments[0]);
    if (exception == nullptr)
        Raise(natrun_get_exception_argument_null("exception"));
    *static_cast<NatrunString**>(arguments[1]) = exception->message;
    *static_cast<NatrunString**>(arguments[2]) = exception->stackTrace;
    return nullptr;
}

void CreateStackTraceUtility(NatrunImage* image, const CorlibClasses& classes)
{
    NatrunClass* utility = CreateClass(image, "OxlenEngine", "StackTraceUtility", classes.object,
                                       kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed |
                                           kNatrunTypeAttributeAbstract);
    const uint32_t flags = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;
    AddMethod(utility, "ExtractStackTrace", ExtractStackTrace, flags, &classes.string->byValue, 0, nullptr, nullptr);
    NatrunType* outString = CreateType();
    *outString = classes.string->byValue;
    outString->byRef = true;
    outString->attributes = kNatrunParamAttributeOut;
    const NatrunType* parameters[] = {&classes.exception->byValue, outString, outString};
    const char* names[] = {"exception", "message", "stackTrace"};
    AddMethod(utility, "ExtractStringFromExceptionInternal", ExtractStringFromExceptionInternal, flags, nullptr, 3,
              parameters, names);
}
} // namespace

void CreateEngineAssemblies(Runtime& runtime)
{
    const CorlibClasses& classes = runtime.classes;
    NatrunImage* core = CreateImage("OxlenEngine.CoreModule", "OxlenEngine.CoreModule.dll");
    NatrunClass* object = CreateClass(core, "OxlenEngine", "Object", classes.object,
                                      kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable);
    AddField(object, "m_CachedPtr", &classes.intPtr->byValue, kNatrunFieldAttributePrivate);
    CreateClass(core, "OxlenEngine", "OxlenException", FindClass(runtime.corlib, "System", "SystemException"),
                kNatrunTypeAttributePublic | kNatrunTypeAttributeSerializable);
    CreateStackTraceUtility(CreateImage("OxlenEngine", "OxlenEngine.dll"), classes);
}
} // namespace natrun
