#pragma once
// AsyncOperation: the engine side of an asynchronous operation that scripts hold (a scene load, a
// resource request, an unload, an authorization request). The subsystem that runs the operation
// derives from it; scripts see it through a managed OxlenEngine.AsyncOperation (or a subclass)
// whose native-pointer field holds the operation. While the work runs the operation holds that
// managed object strongly, so a script may drop it and still be told of the completion.
//
// The operation is reference counted: whoever holds it (the running subsystem, the managed object,
// a waiting coroutine) holds one reference, and the last release, from any thread, destroys it and
// frees it under its own label, so it must be made with OXLEN_NEW under that label. Everything but
// the reference count is main-thread only.
#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

class AsyncOperation : public ThreadSharedObject<AsyncOperation>
{
public:
    // One reference, the creator's.
    explicit AsyncOperation(MemLabelId label) : ThreadSharedObject<AsyncOperation>(label) {}

    // A coroutine waits for the operation: on completion continue(owner, userData) runs when the owner
    // still exists, then always the clean-up. Null callbacks clear the wait.
    typedef int32_t (*CoroutineContinue)(Object* owner, void* userData);
    typedef void (*CoroutineCleanup)(void* userData);

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // The completion, called once on the main thread by the subsystem: continues the waiting
    // coroutine, then raises the managed completion event and lets go of the managed object.
    virtual void InvokeCoroutine();

    void SetCoroutineCallback(CoroutineContinue resume, Object* owner, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCleanup != nullptr || m_CoroutineContinue != nullptr; }
    // The coroutine's owner is gone: completion then only runs the clean-up. Null forgets it.
    void SetCoroutineBehaviour(Object* owner);
    // An operation that will never complete (its queue stopped): the waiting coroutine's clean-up
    // runs, its continuation never.
    void CleanupCoroutine();

    // The managed object that represents the operation to scripts, held strongly until completion.
    void SetCachedScriptingObject(ScriptingObjectPtr object);
    void ClearCachedScriptingObject();
    ScriptingObjectPtr GetCachedScriptingObject() const;

protected:
    friend class ThreadSharedObject<AsyncOperation>;
    virtual ~AsyncOperation();

private:
    ScriptingGCHandle m_CachedScriptingObject;
    CoroutineContinue m_CoroutineContinue = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_CoroutineOwner = 0;
};

// A new managed object of the class (OxlenEngine.AsyncOperation or a subclass) whose native-pointer
// field holds the operation, which caches it; the managed object takes over the caller's reference.
// Null for a null operation or class.
ScriptingObjectPtr WrapAsyncOperationForScripts(AsyncOperation* operation, ScriptingClassPtr managedClass);

// The operation a managed object of WrapAsyncOperationForScripts holds; null for a null object.
AsyncOperation* AsyncOperationOfScriptObject(ScriptingObjectPtr managed);

// AsyncOperation.InternalDestroy: the managed object lets go of its operation (null: nothing).
// From any thread.
void ReleaseAsyncOperationFromScripts(AsyncOperation* operation);
