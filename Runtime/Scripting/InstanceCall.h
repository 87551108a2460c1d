#pragma once
// The shape most internal calls on an engine-object instance share (ScriptingBindings.h): the guard
// with the member's name, the instance resolved (a null wrapper or one whose native object is gone
// raises the null-object exception for it), the work, and a set exception slot raised once the
// call's temporaries are released. Main thread.
#include <type_traits>
#include <utility>

#include "Runtime/Scripting/ScriptingBindings.h"

namespace Marshalling
{
// work(T& instance, ScriptingExceptionPtr& exception) returns nothing, a plain value, or a managed
// reference (object, string or array), which the call returns as its backend pointer.
template <typename T, typename Work>
auto CallOnInstance(const char* memberName, ScriptingBackendNativeObjectPtrOpaque* self_, Work work)
{
    using Result = decltype(work(std::declval<T&>(), std::declval<ScriptingExceptionPtr&>()));
    constexpr bool kReturnsObject = std::is_same_v<Result, ScriptingObjectPtr> ||
                                    std::is_same_v<Result, ScriptingStringPtr> ||
                                    std::is_same_v<Result, ScriptingArrayPtr>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;

    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    Stored result{};
    {
        EngineObjectHolder<T> self(self_);
        T* instance = self.Resolve();
        if (instance == nullptr)
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
        else if constexpr (std::is_void_v<Result>)
            work(*instance, exception);
        else if constexpr (kReturnsObject)
            StoreReference(result, work(*instance, exception));
        else
            result = work(*instance, exception);
    }
    RaiseIfSet(exception);
    if constexpr (kReturnsObject)
        return result.GetBackendPointer();
    else if constexpr (!std::is_void_v<Result>)
        return result;
}
} // namespace Marshalling
