#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
using OperationFlagQuery = unsigned char(ScriptingBackendNativeObjectPtrOpaque*);
using OperationFlagSet = void(ScriptingBackendNativeObjectPtrOpaque*, unsigned char);
using OperationFloatQuery = float(ScriptingBackendNativeObjectPtrOpaque*);
using OperationIntQuery = int(ScriptingBackendNativeObjectPtrOpaque*);
using OperationIntSet = void(ScriptingBackendNativeObjectPtrOpaque*, int);

// An operation with the base class's priority and scene activation.
class PlainOperation final : public AsyncOperation
{
public:
    PlainOperation() : AsyncOperation(kMemTempAlloc) { ++live; }
    bool IsDone() const override { return done; }
    float GetProgress() const override { return 0.25f; }

    static inline int live = 0;
    bool done = false;

private:
    ~PlainOperation() override { --live; }
};

struct CoroutineRecord
{
    Object* continuedWith = nullptr;
    int continues = 0;
    int cleanups = 0;
};

int32_t RecordContinue(Object* owner, void* userData)
{
    CoroutineRecord* record = static_cast<CoroutineRecord*>(userData);
    record->continuedWith = owner;
    ++record->continues;
    return 0;
}

void RecordCleanup(void* userData)
{
    ++static_cast<CoroutineRecord*>(userData)->cleanups;
}

class AsyncOperationBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(PlainOperation::live, 0);
        ExportBindingsTest::TearDown();
    }
    NatrunObject* Wrap(AsyncOperation* operation)
    {
        return WrapAsyncOperationForScripts(operation, GetCoreScriptingClasses().asyncOperation).GetBackendPointer();
    }
};

TEST_F(AsyncOperationBindingsTest, MembersReadTheOperationAndKeepTheBaseDefaults)
{
    auto* operation = OXLEN_NEW(PlainOperation, kMemTempAlloc)();
    NatrunObject* managed = Wrap(operation);
    bool done = true;
    bool allow = false;
    float progress = 0.0f;
    int priority = -1;
    EXPECT_EQ(
        RunScript(
            [&]
            {
                done = InternalCall<OperationFlagQuery>("OxlenEngine.AsyncOperation::get_isDone")(managed);
                progress = InternalCall<OperationFloatQuery>("OxlenEngine.AsyncOperation::get_progress")(managed);
                InternalCall<OperationIntSet>("OxlenEngine.AsyncOperation::set_priority")(managed, 7);
                priority = InternalCall<OperationIntQuery>("OxlenEngine.AsyncOperation::get_priority")(managed);
                InternalCall<OperationFlagSet>("OxlenEngine.AsyncOperation::set_allowSceneActivation")(managed, 0);
                allow =
                    InternalCall<OperationFlagQuery>("OxlenEngine.AsyncOperation::get_allowSceneActivation")(managed);
            }),
        "");
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(progress, 0.25f);
    EXPECT_EQ(priority, 0) << "the base operation ignores a priority";
    EXPECT_TRUE(allow) << "the base operation ignores scene activation";
    ReleaseAsyncOperationFromScripts(operation);
}

TEST_F(AsyncOperationBindingsTest, AMissingOperationIsRefusedForTheInstanceAndOffTheMainThreadTheCallIs)
{
    NatrunObject* empty = scripting_object_new(GetCoreScriptingClasses().asyncOperation).GetBackendPointer();
    for (NatrunObject* self : {empty, static_cast<NatrunObject*>(nullptr)})
    {
        const std::string refusal =
            RunScript([&] { InternalCall<OperationFloatQuery>("OxlenEngine.AsyncOperation::get_progress")(self); });
        EXPECT_EQ(refusal.rfind("System.ArgumentNullException: ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("_oxlen_self"), std::string::npos) << refusal;
    }
    auto* operation = OXLEN_NEW(PlainOperation, kMemTempAlloc)();
    NatrunObject* managed = Wrap(operation);
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal =
                RunScript([&] { InternalCall<OperationFlagQuery>("OxlenEngine.AsyncOperation::get_isDone")(managed); });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: get_isDone can only be called from the main thread.", 0), 0u)
        << refusal;
    ReleaseAsyncOperationFromScripts(operation);
}

TEST_F(AsyncOperationBindingsTest, CompletionContinuesALiveOwnerThenLetsGoOfTheManagedObject)
{
    auto* operation = OXLEN_NEW(PlainOperation, kMemTempAlloc)();
    NatrunObject* managed = Wrap(operation);
    GameObject* owner = MakeGameObject("Owner", true);
    CoroutineRecord record;
    operation->SetCoroutineCallback(&RecordContinue, owner, &record, &RecordCleanup);
    EXPECT_EQ(operation->GetCachedScriptingObject().GetBackendPointer(), managed) << "held while it runs";
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(record.continues, 1);
    EXPECT_EQ(record.continuedWith, owner);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetCachedScriptingObject(), nullptr) << "only the scripts keep it now";
    operation->InvokeCoroutine();
    EXPECT_EQ(record.continues + record.cleanups, 2) << "a completion reported twice runs nothing again";
    ReleaseAsyncOperationFromScripts(operation);
}

TEST_F(AsyncOperationBindingsTest, AGoneOwnerIsNotContinuedButItsCoroutineIsCleanedUp)
{
    auto* operation = OXLEN_NEW(PlainOperation, kMemTempAlloc)();
    GameObject* owner = MakeGameObject("Owner", true);
    CoroutineRecord record;
    operation->SetCoroutineCallback(&RecordContinue, owner, &record, &RecordCleanup);
    DestroySingleObject(owner);
    operation->InvokeCoroutine();
    EXPECT_EQ(record.continues, 0);
    EXPECT_EQ(record.cleanups, 1);

    CoroutineRecord stopped;
    operation->SetCoroutineCallback(&RecordContinue, MakeGameObject("Stopped", true), &stopped, &RecordCleanup);
    operation->SetCoroutineBehaviour(nullptr);
    operation->InvokeCoroutine();
    EXPECT_EQ(stopped.continues, 0);
    EXPECT_EQ(stopped.cleanups, 1);

    CoroutineRecord abandoned;
    operation->SetCoroutineCallback(&RecordContinue, MakeGameObject("Abandoned", true), &abandoned, &RecordCleanup);
    operation->CleanupCoroutine();
    operation->CleanupCoroutine();
    EXPECT_EQ(abandoned.continues, 0);
    EXPECT_EQ(abandoned.cleanups, 1);
    operation->Release();
}

TEST_F(AsyncOperationBindingsTest, TheLastReferenceFromAnyThreadDestroysTheOperation)
{
    auto* operation = OXLEN_NEW(PlainOperation, kMemTempAlloc)();
    NatrunObject* managed = Wrap(operation);
    operation->AddRef();
    EXPECT_EQ(operation->GetRefCount(), 2);
    std::thread([&] { ReleaseAsyncOperationFromScripts(operation); }).join();
    EXPECT_EQ(PlainOperation::live, 1);
    EXPECT_EQ(operation->GetCachedScriptingObject(), nullptr);
    (void)managed;
    ReleaseAsyncOperationFromScripts(nullptr);
    operation->Release();
    EXPECT_EQ(PlainOperation::live, 0);
}
} // namespace
