#pragma once
// AsyncOperation: the engine side of an asynchronous operation that scripts hold (a scene load, a
// resource request, an unload, an authorization request). The subsystem that runs the operation
// derives from it; scripts see it through a managed OxlenEngine.AsyncOperation (or a subclass)
// whose native-pointer field holds the operation, which caches that managed object in turn. The
// operation is reference counted: whoever holds it (the running subsystem, the managed object)
// holds one reference, and the last release destroys it and frees it under its own label, so it
// must be made with OXLEN_NEW under that label.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

class AsyncOperation
{
public:
    // One reference, the creator's.
    explicit AsyncOperation(MemLabelId label) : m_Label(label) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last destroys and frees the operation.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // A coroutine waits for the operation: on completion continue(owner, userData) runs when the owner
    // still exists, then always the clean-up. Null callbacks clear the wait.
    typedef int32_t (*CoroutineContinue)(Object* owner, void* userData);
    typedef void (*CoroutineCleanup)(void* userData);
    // Subsystems answer for their own operations.
    virtual bool IsDone() const { return false; }
    void SetCoroutineCallback(CoroutineContinue resume, Object* owner, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCleanup != nullptr || m_CoroutineContinue != nullptr; }
    // The coroutine's owner is gone: completion then only runs the clean-up. Null forgets it.
    void SetCoroutineBehaviour(Object* owner);
    // The subsystem's completion, on the main thread.
    void InvokeCoroutine();

    // The managed object that represents the operation to scripts, held weakly.
    void SetCachedScriptingObject(ScriptingObjectPtr object);
    void ClearCachedScriptingObject();
    ScriptingObjectPtr GetCachedScriptingObject() const;

protected:
    virtual ~AsyncOperation();

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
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

// AsyncOperation.InternalDestroy: the managed object lets go of its operation (null: nothing).
void ReleaseAsyncOperationFromScripts(AsyncOperation* operation);
