// Calls into managed code, virtual and interface dispatch, and exceptions. A managed exception is
// raised as a C++ throw of ManagedThrow and caught by the invocation that called the managed code,
// which hands it to its caller through the out-slot. While it travels the exception is held by the
// thread's state, where the collector sees it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"
#include "Platform/Natrun/NatrunThreads.h"

namespace natrun
{
namespace
{
struct ManagedThrow
{
    NatrunException* exception;
};

constexpr int kMaxNativeFrames = 64;
constexpr int kMaxArguments = 64;
NatrunBacktraceCallback s_Backtrace = nullptr;

bool SameSignature(const NatrunMethod* a, const NatrunMethod* b)
{
    if (a->name != b->name || a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
    {
        const NatrunType* x = a->parameters[i];
        const NatrunType* y = b->parameters[i];
        if (x->code != y->code || x->klass != y->klass || x->byRef != y->byRef)
            return false;
    }
    return true;
}

// The body that a call of `method` on an object of `klass` runs.
const NatrunMethod* FindOverride(const NatrunClass* klass, const NatrunMethod* method)
{
    const bool fromInterface = (method->klass->flags & kNatrunTypeAttributeInterface) != 0;
    if (!fromInterface && (method->flags & (kNatrunMethodAttributeVirtual | kNatrunMethodAttributeAbstract)) == 0)
        return method;
    for (const NatrunClass* current = klass; current != nullptr; current = current->parent)
    {
        for (const NatrunMethod* candidate : current->methods)
        {
            if (candidate->body == nullptr || (candidate->flags & kNatrunMethodAttributeStatic) != 0)
                continue;
            if (!fromInterface && (candidate->flags & kNatrunMethodAttributeVirtual) == 0)
                continue;
            if (SameSignature(candidate, method))
                return candidate;
        }
    }
    return method;
}

void AppendFrame(String& trace, const NatrunMethod* method)
{
    trace += "  at ";
    trace += FullName(method->klass);
    trace += '.';
    trace += method->name;
    trace += " (";
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (i > 0)
            trace += ',';
        trace += TypeName(method->parameters[i]);
    }
    trace += ") [0x00000] in <filename unknown>:0\n";
}

void RecordTraces(NatrunException* exception, const ThreadState* thread)
{
    if (exception->stackTrace == nullptr)
    {
        String trace;
        const int recorded = thread->depth < kMaxRecordedFrames ? thread->depth : kMaxRecordedFrames;
        for (int i = recorded; i-- > 0;)
            AppendFrame(trace, thread->frames[i]);
        exception->stackTrace = NewStringFromUtf8(trace.data(), trace.size());
    }
    if (exception->nativeFrames == nullptr)
    {
        void* frames[kMaxNativeFrames];
        const int count = s_Backtrace != nullptr ? static_cast<int>(s_Backtrace(frames, kMaxNativeFrames))
                                                 : backtrace(frames, kMaxNativeFrames);
        NatrunArray* array = natrun_array_new(State().classes.intPtr, static_cast<uintptr_t>(count > 0 ? count : 0));
        if (array != nullptr && count > 0)
            std::memcpy(ArrayData(array), frames, static_cast<size_t>(count) * sizeof(void*));
        exception->nativeFrames = array;
    }
}

// Runs a method body and catches what it raises. Null result and the exception in `thrown` when it
// raised one.
NatrunObject* Call(ThreadState* thread, const NatrunMethod* method, void* self, void** arguments,
                   NatrunException*& thrown)
{
    thrown = nullptr;
    FrameScope frame(thread, method);
    try
    {
        return method->body(method, self, arguments);
    }
    catch (const ManagedThrow& raised)
    {
        thrown = raised.exception;
    }
    catch (...)
    {
        // A script's own C++ exception must not unwind into the host.
        thrown = NewExceptionByName("System", "Exception", "A native exception escaped from managed code");
    }
    thread->inFlight = nullptr;
    return nullptr;
}

void ReportUnhandled(NatrunException* exception)
{
    natrun_unhandled_exception(exception);
}

// The common path of both invoke functions.
NatrunObject* Invoke(const NatrunMethod* method, void* object, void** arguments, NatrunException** exception)
{
    ThreadState* thread = CurrentThreadState();
    if (thread == nullptr)
    {
        fprintf(stderr, "natrun: managed code called on a thread that is not attached\n");
        return nullptr;
    }
    if (CollectorLockHeldByCurrentThread())
    {
        fprintf(stderr, "natrun: managed code called while the collector's lock is held\n");
        return nullptr;
    }
    NatrunException* thrown = nullptr;
    NatrunObject* result = nullptr;
    const bool isStatic = method != nullptr && (method->flags & kNatrunMethodAttributeStatic) != 0;
    if (method == nullptr)
    {
        thrown = NewExceptionByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: method");
    }
    else if (!isStatic && object == nullptr)
    {
        thrown = NewExceptionByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    }
    else
    {
        const NatrunMethod* target = method;
        if (method->body == nullptr && object != nullptr && !method->klass->valueType)
            target = FindOverride(static_cast<NatrunObject*>(object)->klass, method);
        if (target->body == nullptr)
        {
            String message = "Method not found: ";
            message += FullName(method->klass);
            message += '.';
            message += method->name;
            thrown = NewExceptionByName("System", "MissingMethodException", message.c_str());
        }
        else
        {
            result = Call(thread, target, object, arguments, thrown);
        }
    }
    if (thrown != nullptr)
    {
        if (exception != nullptr)
            *exception = thrown;
        else
            ReportUnhandled(thrown);
    }
    return result;
}

const NatrunMethod* FindMethod(const NatrunClass* klass, const char* name, size_t parameterCount)
{
    for (const NatrunClass* current = klass; current != nullptr; current = current->parent)
    {
        for (const NatrunMethod* method : current->methods)
        {
            if (method->name == name && method->parameters.size() == parameterCount)
                return method;
        }
        // Constructors are not inherited.
        if (name[0] == '.')
            break;
    }
    return nullptr;
}
} // namespace

NatrunException* NewException(NatrunClass* klass, const char* message)
{
    if (klass == nullptr)
        return nullptr;
    const size_t size = static_cast<size_t>(klass->instanceSize);
    NatrunException* exception = static_cast<NatrunException*>(AllocateObject(klass, size));
    if (exception != nullptr && message != nullptr)
        exception->message = NewStringFromUtf8(message, std::strlen(message));
    return exception;
}

NatrunException* NewExceptionByName(const char* nameSpace, const char* name, const char* message)
{
    NatrunClass* klass = FindClass(State().corlib, nameSpace, name);
    return NewException(klass != nullptr ? klass : State().classes.exception, message);
}

void Raise(NatrunException* exception)
{
    ThreadState* thread = CurrentThreadState();
    if (thread == nullptr)
    {
        fprintf(stderr, "natrun: an exception raised on a thread that is not attached\n");
        std::abort();
    }
    if (exception == nullptr)
        exception = NewExceptionByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    RecordTraces(exception, thread);
    thread->inFlight = exception;
    throw ManagedThrow{exception};
}

static NatrunObject* RunConstructor(NatrunObject* object, NatrunException** exception)
{
    const NatrunMethod* constructor = FindMethod(object->klass, ".ctor", 0);
    if (constructor == nullptr)
        return object;
    Invoke(constructor, object, nullptr, exception);
    return object;
}
} // namespace natrun

using namespace natrun;

extern "C" {
NatrunObject* natrun_runtime_invoke(const NatrunMethod* method, void* object, void** arguments,
                                    NatrunException** exception)
{
    return Invoke(method, object, arguments, exception);
}

NatrunObject* natrun_runtime_invoke_convert_args(const NatrunMethod* method, void* object, NatrunObject** arguments,
                                                 int count, NatrunException** exception)
{
    if (method == nullptr || count < 0 || count > kMaxArguments || count != static_cast<int>(method->parameters.size()))
    {
        if (exception != nullptr && CurrentThreadState() != nullptr)
            *exception = NewExceptionByName("System", "ArgumentException", "Parameter count mismatch.");
        return nullptr;
    }
    // Value arguments arrive boxed and are passed unboxed; references pass as they are.
    void* pointers[kMaxArguments];
    for (int i = 0; i < count; ++i)
    {
        const NatrunType* type = method->parameters[static_cast<size_t>(i)];
        const bool unbox = !IsReferenceType(type) && !type->byRef && arguments[i] != nullptr;
        pointers[i] = unbox ? natrun_object_unbox(arguments[i]) : arguments[i];
    }
    return Invoke(method, object, pointers, exception);
}

void natrun_runtime_class_init(NatrunClass* klass)
{
    if (klass == nullptr)
        return;
    int expected = 0;
    if (!klass->staticConstructorState.compare_exchange_strong(expected, 1))
        return;
    if (const NatrunMethod* constructor = FindMethod(klass, ".cctor", 0))
        Invoke(constructor, nullptr, nullptr, nullptr);
    klass->staticConstructorState.store(2);
}

void natrun_runtime_object_init(NatrunObject* object)
{
    if (object != nullptr)
        RunConstructor(object, nullptr);
}

void natrun_runtime_object_init_exception(NatrunObject* object, NatrunException** exception)
{
    if (object != nullptr)
        RunConstructor(object, exception);
}

const NatrunMethod* natrun_object_get_virtual_method(NatrunObject* object, const NatrunMethod* method)
{
    if (object == nullptr || method == nullptr)
        return method;
    return FindOverride(object->klass, method);
}

void natrun_raise_exception(NatrunException* exception)
{
    Raise(exception);
}

NatrunException* natrun_exception_from_name_msg(const NatrunImage* image, const char* nameSpace, const char* name,
                                                const char* message)
{
    NatrunClass* klass = FindClass(image, nameSpace, name);
    if (klass == nullptr || !IsSubclassOf(klass, State().classes.exception, false))
    {
        fprintf(stderr, "natrun: %s.%s is not an exception class\n", nameSpace != nullptr ? nameSpace : "",
                name != nullptr ? name : "");
        return nullptr;
    }
    return NewException(klass, message);
}

NatrunException* natrun_get_exception_argument_null(const char* parameterName)
{
    const char* name = parameterName != nullptr ? parameterName : "";
    String message = "Value cannot be null.\nParameter name: ";
    message += name;
    NatrunException* exception = NewException(State().classes.argumentNullException, message.c_str());
    if (exception != nullptr)
        exception->parameterName = NewStringFromUtf8(name, std::strlen(name));
    return exception;
}

void natrun_format_exception(const NatrunException* exception, char* text, int capacity)
{
    if (text == nullptr || capacity <= 0)
        return;
    text[0] = '\0';
    if (exception == nullptr)
        return;
    char* message = StringToHostUtf8(exception->message);
    snprintf(text, static_cast<size_t>(capacity), "%s: %s", FullName(exception->klass).c_str(),
             message != nullptr ? message : "");
    natrun_free(message);
}

void natrun_format_stack_trace(const NatrunException* exception, char* text, int capacity)
{
    if (text == nullptr || capacity <= 0)
        return;
    text[0] = '\0';
    if (exception == nullptr)
        return;
    char* trace = StringToHostUtf8(exception->stackTrace);
    snprintf(text, static_cast<size_t>(capacity), "%s", trace != nullptr ? trace : "");
    natrun_free(trace);
}

void natrun_native_stack_trace(const NatrunException* exception, uintptr_t** addresses, int* count, char** imageUuid,
                               char** imageName)
{
    if (addresses != nullptr)
        *addresses = nullptr;
    if (count != nullptr)
        *count = 0;
    if (imageUuid != nullptr)
        *imageUuid = nullptr;
    if (imageName != nullptr)
        *imageName = nullptr;
    if (exception == nullptr || exception->nativeFrames == nullptr || exception->nativeFrames->length == 0)
        return;
    const size_t frames = exception->nativeFrames->length;
    uintptr_t* copy = static_cast<uintptr_t*>(natrun_alloc(frames * sizeof(uintptr_t)));
    if (copy == nullptr)
        return;
    std::memcpy(copy, ArrayData(exception->nativeFrames), frames * sizeof(uintptr_t));
    if (addresses != nullptr)
        *addresses = copy;
    else
        natrun_free(copy);
    if (count != nullptr)
        *count = static_cast<int>(frames);
    // The build has no image identifier; the image is the library of the raising frame.
    Dl_info info;
    if (imageName != nullptr && dladdr(reinterpret_cast<void*>(copy[0]), &info) != 0 && info.dli_fname != nullptr)
        *imageName = HostText(info.dli_fname, std::strlen(info.dli_fname));
}

void natrun_unhandled_exception(NatrunException* exception)
{
    char text[1024];
    natrun_format_exception(exception, text, sizeof(text));
    fprintf(stderr, "natrun: unhandled exception: %s\n", text);
}

void natrun_override_stack_backtrace(NatrunBacktraceCallback callback)
{
    s_Backtrace = callback;
}
}
