#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/ILSOIResolver.h"

namespace
{
// Knows one object under one instance id and records the set-ups it was asked for.
class OneObjectResolver : public ILSOIResolver
{
public:
    OneObjectResolver(int32_t id, Object* object) : m_ID(id), m_Object(object) {}

    int32_t LSOIToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
    Object* LSOIToObject(const LocalSerializedObjectIdentifier&) override { return nullptr; }
    Object* InstanceIDToObject(int32_t instanceID) override { return instanceID == m_ID ? m_Object : nullptr; }
    void EnsureMonoInstanceSetup(Object* object, int32_t instanceID) override { setUps.push_back(instanceID); }

    std::vector<int32_t> setUps;

private:
    int32_t m_ID;
    Object* m_Object;
};

Object* s_PreallocatedObject = nullptr;
int32_t s_PreallocatedID = 0;

Object* PreallocateForTest(int32_t instanceID)
{
    return instanceID == s_PreallocatedID ? s_PreallocatedObject : nullptr;
}

Object* NoObject(int32_t)
{
    return nullptr;
}

void KeepObject(int32_t, bool) {}

class TransferPPtrToMonoObjectTest : public ScriptTestsTest
{
protected:
    void TearDown() override
    {
        SetPersistentObjectHooks(nullptr);
        ScriptTestsTest::TearDown();
    }
};

constexpr TransferInstructionFlags kThreaded = kTransferOffMainThread;

TEST_F(TransferPPtrToMonoObjectTest, InstanceIDZeroAndUnknownIdsGiveNullInBothForms)
{
    const int32_t unknown = 0x7ffffff0;
    for (TransferInstructionFlags flags : {kNoTransferInstructionFlags, kThreaded})
    {
        EXPECT_EQ(TransferPPtrToMonoObject(0, flags, nullptr), nullptr) << flags;
        EXPECT_EQ(TransferPPtrToMonoObject(unknown, flags, nullptr), nullptr) << flags;
    }
    OneObjectResolver resolver(unknown + 1, MakeGameObject("Elsewhere", true));
    EXPECT_EQ(TransferPPtrToMonoObject(0, kThreaded, &resolver), nullptr);
    EXPECT_EQ(TransferPPtrToMonoObject(unknown, kThreaded, &resolver), nullptr);
    EXPECT_TRUE(resolver.setUps.empty());
}

TEST_F(TransferPPtrToMonoObjectTest, ALiveObjectGivesItsWrapperInBothForms)
{
    GameObject* gameObject = MakeGameObject("Player", true);
    const ScriptingObjectPtr wrapper = TransferPPtrToMonoObject(gameObject->GetInstanceID(), kThreaded, nullptr);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), gameObject);
    EXPECT_EQ(TransferPPtrToMonoObject(gameObject->GetInstanceID(), kNoTransferInstructionFlags, nullptr), wrapper);
}

TEST_F(TransferPPtrToMonoObjectTest, TheThreadedFormAsksTheResolverFirstAndSetsTheObjectUp)
{
    GameObject* live = MakeGameObject("Live", true);
    GameObject* resolved = MakeGameObject("Resolved", true);
    OneObjectResolver resolver(live->GetInstanceID(), resolved);
    const ScriptingObjectPtr wrapper = TransferPPtrToMonoObject(live->GetInstanceID(), kThreaded, &resolver);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), resolved);
    EXPECT_EQ(resolver.setUps, std::vector<int32_t>{live->GetInstanceID()});
}

TEST_F(TransferPPtrToMonoObjectTest, TheThreadedFormPreallocatesWhatIsNotInMemoryWithoutLoading)
{
    GameObject* preallocated = MakeGameObject("Preallocated", true);
    s_PreallocatedObject = preallocated;
    s_PreallocatedID = 0x7ffffff2;
    const PersistentObjectHooks hooks = {PreallocateForTest, NoObject, KeepObject};
    SetPersistentObjectHooks(&hooks);
    const ScriptingObjectPtr wrapper = TransferPPtrToMonoObject(s_PreallocatedID, kThreaded, nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), preallocated);
    EXPECT_EQ(TransferPPtrToMonoObject(s_PreallocatedID + 1, kThreaded, nullptr), nullptr);
}
} // namespace
