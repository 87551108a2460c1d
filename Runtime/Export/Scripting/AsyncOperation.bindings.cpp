#include "Runtime/Export/Scripting/AsyncOperation.bindings.h"

#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

// The operation of the instance: null, or a null pointer, is refused for "_oxlen_self".
AsyncOperation* ResolveOperation(IntPtrObjectHolder<AsyncOperation>& self, ScriptingExceptionPtr& exception)
{
    AsyncOperation* operation = self.GetPointer();
    if (operation == nullptr)
        exception = Scripting::CreateArgumentNullException("_oxlen_self");
    return operation;
}

// bool AsyncOperation.isDone { get; }
unsigned char AsyncOperation_Get_Custom_PropIsDone(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_isDone");
    bool result = false;
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            result = operation->IsDone();
    }
    RaiseIfSet(exception);
    return result;
}

// float AsyncOperation.progress { get; }
float AsyncOperation_Get_Custom_PropProgress(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_progress");
    float result = 0.0f;
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            result = operation->GetProgress();
    }
    RaiseIfSet(exception);
    return result;
}

// int AsyncOperation.priority { get; }
int AsyncOperation_Get_Custom_PropPriority(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_priority");
    int result = 0;
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            result = operation->GetPriority();
    }
    RaiseIfSet(exception);
    return result;
}

// int AsyncOperation.priority { set; }
void AsyncOperation_Set_Custom_PropPriority(ScriptingBackendNativeObjectPtrOpaque* self_, int value)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("set_priority");
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            operation->SetPriority(value);
    }
    RaiseIfSet(exception);
}

// bool AsyncOperation.allowSceneActivation { get; }
unsigned char AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_allowSceneActivation");
    bool result = false;
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            result = operation->GetAllowSceneActivation();
    }
    RaiseIfSet(exception);
    return result;
}

// bool AsyncOperation.allowSceneActivation { set; }
void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptingBackendNativeObjectPtrOpaque* self_,
                                                        unsigned char value)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("set_allowSceneActivation");
    {
        IntPtrObjectHolder<AsyncOperation> self(self_);
        if (AsyncOperation* operation = ResolveOperation(self, exception))
            operation->SetAllowSceneActivation(value != 0);
    }
    RaiseIfSet(exception);
}

const InternalCallEntry kAsyncOperationBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::get_isDone", AsyncOperation_Get_Custom_PropIsDone),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::get_progress", AsyncOperation_Get_Custom_PropProgress),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::get_priority", AsyncOperation_Get_Custom_PropPriority),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::set_priority", AsyncOperation_Set_Custom_PropPriority),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::get_allowSceneActivation",
                        AsyncOperation_Get_Custom_PropAllowSceneActivation),
    OXLEN_INTERNAL_CALL("OxlenEngine.AsyncOperation::set_allowSceneActivation",
                        AsyncOperation_Set_Custom_PropAllowSceneActivation),
};
} // namespace

InternalCallTable GetAsyncOperationBindings()
{
    return MakeInternalCallTable(kAsyncOperationBindings);
}
