#include "Platform/Natrun/NatrunStubBodies.h"

#include <string>

#include "Platform/Natrun/NatrunExports.h"

namespace natrun
{
namespace stubs
{
namespace
{
NatrunClass* CorlibClass(const char* nameSpace, const char* name)
{
    return natrun_class_from_name(natrun_get_corlib(), nameSpace, name);
}

// The managed string's characters, those outside ASCII as "?": method names are ASCII.
std::string AsciiOf(NatrunString* text)
{
    std::string result;
    const uint16_t* units = natrun_string_chars(text);
    for (int i = 0; i < natrun_string_length(text); ++i)
        result.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
    return result;
}

// Runs the method and raises what it raised into the calling managed code.
NatrunObject* InvokeOrRaise(const NatrunMethod* method, NatrunObject* target, NatrunObject** arguments, int count)
{
    NatrunException* thrown = nullptr;
    NatrunObject* result = natrun_runtime_invoke_convert_args(method, target, arguments, count, &thrown);
    if (thrown != nullptr)
        natrun_raise_exception(thrown);
    return result;
}
} // namespace

NatrunObject* ReturnNothing(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

NatrunObject* ReturnTrue(const NatrunMethod*, void*, void**)
{
    bool value = true;
    return natrun_value_box(CorlibClass("System", "Boolean"), &value);
}

NatrunObject* InvokeMoveNext(const NatrunMethod*, void*, void** arguments)
{
    NatrunObject* enumerator = static_cast<NatrunObject*>(arguments[0]);
    bool* result = *static_cast<bool**>(arguments[1]);
    if (enumerator == nullptr)
        natrun_raise_exception(natrun_get_exception_argument_null("enumerator"));
    const NatrunMethod* moveNext =
        natrun_class_get_method_from_name(CorlibClass("System.Collections", "IEnumerator"), "MoveNext", 0);
    const NatrunMethod* implementation = natrun_object_get_virtual_method(enumerator, moveNext);
    NatrunObject* moved = InvokeOrRaise(implementation != nullptr ? implementation : moveNext, enumerator, nullptr, 0);
    if (result != nullptr)
        *result = moved != nullptr && *static_cast<const bool*>(natrun_object_unbox(moved));
    return nullptr;
}

NatrunObject* InvokeMember(const NatrunMethod*, void*, void** arguments)
{
    NatrunObject* target = static_cast<NatrunObject*>(arguments[0]);
    NatrunString* name = static_cast<NatrunString*>(arguments[1]);
    NatrunObject* argument = static_cast<NatrunObject*>(arguments[2]);
    if (target == nullptr)
        natrun_raise_exception(natrun_get_exception_argument_null("target"));
    if (name == nullptr)
        natrun_raise_exception(natrun_get_exception_argument_null("name"));
    const std::string methodName = AsciiOf(name);
    const int count = argument != nullptr ? 1 : 0;
    const NatrunMethod* member =
        natrun_class_get_method_from_name(natrun_object_get_class(target), methodName.c_str(), count);
    if (member == nullptr)
    {
        const std::string message = "Method '" + methodName + "' not found.";
        natrun_raise_exception(
            natrun_exception_from_name_msg(natrun_get_corlib(), "System", "MissingMethodException", message.c_str()));
    }
    NatrunObject* parameters[] = {argument};
    return InvokeOrRaise(member, target, count > 0 ? parameters : nullptr, count);
}

namespace
{
// The stream's member of that name and parameter count, as its class overrides it; raises an
// argument-null exception for a null stream and a missing-method one when the class has none.
NatrunObject* InvokeStreamMember(NatrunObject* stream, const char* name, void** arguments, int count)
{
    if (stream == nullptr)
        natrun_raise_exception(natrun_get_exception_argument_null("stream"));
    const NatrunMethod* member = natrun_class_get_method_from_name(natrun_object_get_class(stream), name, count);
    if (member == nullptr)
    {
        const std::string message = std::string("Method '") + name + "' not found.";
        natrun_raise_exception(
            natrun_exception_from_name_msg(natrun_get_corlib(), "System", "MissingMethodException", message.c_str()));
    }
    const NatrunMethod* implementation = natrun_object_get_virtual_method(stream, member);
    NatrunException* thrown = nullptr;
    NatrunObject* result =
        natrun_runtime_invoke(implementation != nullptr ? implementation : member, stream, arguments, &thrown);
    if (thrown != nullptr)
        natrun_raise_exception(thrown);
    return result;
}

template <typename T>
void StoreResult(void* address, NatrunObject* boxed)
{
    T* destination = *static_cast<T**>(address);
    if (destination != nullptr && boxed != nullptr)
        *destination = *static_cast<const T*>(natrun_object_unbox(boxed));
}
} // namespace

NatrunObject* ManagedStreamRead(const NatrunMethod*, void*, void** arguments)
{
    void* readArguments[] = {arguments[0], arguments[1], arguments[2]};
    StoreResult<int32_t>(arguments[4],
                         InvokeStreamMember(static_cast<NatrunObject*>(arguments[3]), "Read", readArguments, 3));
    return nullptr;
}

NatrunObject* ManagedStreamSeek(const NatrunMethod*, void*, void** arguments)
{
    void* seekArguments[] = {arguments[0], arguments[1]};
    StoreResult<int64_t>(arguments[3],
                         InvokeStreamMember(static_cast<NatrunObject*>(arguments[2]), "Seek", seekArguments, 2));
    return nullptr;
}

NatrunObject* ManagedStreamLength(const NatrunMethod*, void*, void** arguments)
{
    StoreResult<int64_t>(arguments[1],
                         InvokeStreamMember(static_cast<NatrunObject*>(arguments[0]), "get_Length", nullptr, 0));
    return nullptr;
}
} // namespace stubs
} // namespace natrun
