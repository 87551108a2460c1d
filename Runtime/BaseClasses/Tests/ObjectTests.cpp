#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
class ObjectTest : public BaseClassesTest
{
};

Object* ProduceWithID(const Oxlen::Type* type, int32_t instanceID, ObjectCreationMode mode)
{
    return Object::Produce(TypeOf<Object>(), type, instanceID, kMemBaseObject, mode);
}

std::vector<int32_t> IDsOf(const dynamic_array<Object*>& objects)
{
    std::vector<int32_t> ids;
    for (const Object* object : objects)
        ids.push_back(object->GetInstanceID());
    return ids;
}

TEST(InstanceIDDeathTest, TheFirstRuntimeIdsOfAProcessAreMinus12AndMinus14)
{
    // A fresh process: no other test took ids from the counter yet.
    EXPECT_EXIT(std::exit(AllocateNextLowestInstanceID() == -12 && AllocateNextLowestInstanceID() == -14 ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, RuntimeIdsAreNegativeEvenAndNeverReused)
{
    Object* first = Make(TypeOf<TestShape>());
    Object* second = Make(TypeOf<TestShape>());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->GetInstanceID(), 0);
    EXPECT_EQ(first->GetInstanceID() % 2, 0);
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
    const int32_t destroyed = second->GetInstanceID();
    DestroySingleObject(second);
    // Other identities share the counter; a destroyed object's id does not come back.
    EXPECT_EQ(AllocateNextLowestInstanceID(), destroyed - 2);
    Object* third = Make(TypeOf<TestShape>());
    EXPECT_EQ(third->GetInstanceID(), destroyed - 4);
    DestroySingleObject(first);
    DestroySingleObject(third);
}

TEST_F(ObjectTest, ProduceMakesOnlyConcreteTypesOfTheRequestedTree)
{
    struct Row
    {
        const Oxlen::Type* castTo;
        const Oxlen::Type* type;
        bool produced;
    };
    const Row rows[] = {
        {TypeOf<Object>(), TypeOf<TestShape>(), true},
        {TypeOf<TestAbstractBase>(), TypeOf<TestCircle>(), true},
        {TypeOf<Object>(), nullptr, false},
        {TypeOf<Object>(), TypeOf<TestAbstractBase>(), false},
        {TypeOf<Object>(), TypeOf<int>(), false},
        {TypeOf<TestBox>(), TypeOf<TestShape>(), false},
        {TypeOf<TestCircle>(), TypeOf<TestShape>(), false},
    };
    for (const Row& row : rows)
    {
        const char* name = row.type != nullptr ? row.type->className : "null";
        Object* object = Object::Produce(row.castTo, row.type, 0, kMemBaseObject, kCreateRegistered);
        ASSERT_EQ(object != nullptr, row.produced) << name;
        if (object == nullptr)
        {
            EXPECT_EQ(RegisteredCount(), 0u) << name;
            continue;
        }
        EXPECT_EQ(object->GetType(), row.type);
        EXPECT_EQ(object->GetRuntimeTypeIndex(), row.type->typeIndex);
        EXPECT_TRUE(object->IsDerivedFrom(row.castTo));
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        DestroySingleObject(object);
        EXPECT_EQ(RegisteredCount(), 0u) << name;
    }
}

TEST_F(ObjectTest, ProduceWithAnIdRegistersAsTheModeSays)
{
    Object* registered = ProduceWithID(TypeOf<TestShape>(), 42, kCreateRegistered);
    EXPECT_EQ(Object::IDToPointer(42), registered);

    Object* offThread = ProduceWithID(TypeOf<TestShape>(), 44, kCreateOffMainThread);
    ASSERT_NE(offThread, nullptr);
    EXPECT_EQ(offThread->GetInstanceID(), 44);
    EXPECT_EQ(Object::IDToPointer(44), nullptr) << "registered later, on the main thread";
    EXPECT_TRUE(Object::RegisterInstanceID(offThread));
    EXPECT_EQ(Object::IDToPointer(44), offThread);

    Object* noLock;
    {
        AutoObjectLockForWrite lock;
        noLock = ProduceWithID(TypeOf<TestShape>(), 46, kCreateRegisteredNoLock);
    }
    EXPECT_EQ(Object::IDToPointer(46), noLock);
    for (Object* object : {registered, offThread, noLock})
        DestroySingleObject(object);
    EXPECT_EQ(RegisteredCount(), 0u);
}

TEST_F(ObjectTest, ASecondObjectUnderARegisteredIdIsRefusedWhole)
{
    Object* first = ProduceWithID(TypeOf<TestShape>(), 77, kCreateRegistered);
    Object* second = ProduceWithID(TypeOf<TestCircle>(), 77, kCreateOffMainThread);
    ASSERT_NE(second, nullptr);
    {
        LogCapture log;
        log.Expect(LogType_Error, "The instance id 77 is registered already: a second object cannot be registered "
                                  "under it.");
        EXPECT_FALSE(Object::RegisterInstanceID(second));
        EXPECT_EQ(ProduceWithID(TypeOf<TestBox>(), 77, kCreateRegistered), nullptr);
        EXPECT_EQ(log.Count(LogType_Error), 2u);
    }
    // Neither in the map nor in any type set: only the first object is found.
    EXPECT_EQ(second->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(77), first);
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), found, false);
    EXPECT_EQ(IDsOf(found), std::vector<int32_t>{77});
    DestroySingleObject(second);
    EXPECT_EQ(Object::IDToPointer(77), first);
    DestroySingleObject(first);
    EXPECT_EQ(RegisteredCount(), 0u);
}

TEST_F(ObjectTest, FindsObjectsOfATypeAndItsDescendants)
{
    Object* file = ProduceWithID(TypeOf<TestShape>(), 5, kCreateRegistered);
    Object* shape = Make(TypeOf<TestShape>());
    Object* circle = Make(TypeOf<TestCircle>());
    Object* box = Make(TypeOf<TestBox>());
    Object* standalone = Make(TypeOf<TestStandalone>());
    file->SetIsPersistent(true);

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestShape>(), objects, true);
    // Run-time objects (negative ids) before the file's.
    EXPECT_EQ(IDsOf(objects),
              (std::vector<int32_t>{circle->GetInstanceID(), shape->GetInstanceID(), file->GetInstanceID()}));

    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindPersistentInstanceIDsOfType(TypeOf<Object>(), ids, true);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>{5});

    ids.clear();
    Object::FindInstanceIDsOfTypes(ids, TypeOf<TestShape>(), TypeOf<TestCircle>(), TypeOf<TestAbstractBase>(),
                                   nullptr);
    std::vector<int32_t> listed(ids.begin(), ids.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int32_t>{box->GetInstanceID(), circle->GetInstanceID(), shape->GetInstanceID(),
                                            file->GetInstanceID()}))
        << "each object once";

    ids.clear();
    Object::FindInstanceIDsOfType(nullptr, ids, true);
    EXPECT_TRUE(ids.empty());
    for (Object* object : {file, shape, circle, box, standalone})
        DestroySingleObject(object);
}

TEST_F(ObjectTest, EveryConcreteClassCanBeProducedAndDestroyed)
{
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    TypeOf<Object>()->FindAllDerivedClasses(types, Oxlen::kOnlyNonAbstract);
    ASSERT_EQ(types.size(), 4u);
    for (const Oxlen::Type* type : types)
    {
        Object* object = Make(type);
        ASSERT_NE(object, nullptr) << type->className;
        DestroySingleObject(object);
    }
    EXPECT_EQ(RegisteredCount(), 0u);
}

TEST_F(ObjectTest, FlagsKeepHideFlagsPersistenceAndTheTypeIndexApart)
{
    Object* box = Make(TypeOf<TestBox>());
    box->SetHideFlags(Object::HideFlags(0xFF));
    EXPECT_EQ(box->GetHideFlags(), Object::HideFlags(0x7F));
    EXPECT_TRUE(IsEditorOnlyObject(*box));
    box->SetHideFlags(Object::HideFlags(3));
    EXPECT_FALSE(IsEditorOnlyObject(*box));
    box->SetIsPersistent(true);
    EXPECT_TRUE(box->IsPersistent());
    EXPECT_EQ(box->GetHideFlags(), Object::HideFlags(3));
    EXPECT_EQ(box->GetRuntimeTypeIndex(), TypeOf<TestBox>()->typeIndex);
    EXPECT_EQ(box->GetMemoryLabel().identifier, kMemBaseObjectId);
    EXPECT_TRUE(HasAttribute<HasNoReferencesAttribute>(box->GetType()));

    // The managed side reads the id straight after the virtual table pointer.
    int32_t id;
    memcpy(&id, reinterpret_cast<const char*>(box) + Object::GetOffsetOfInstanceIdMember(), sizeof(id));
    EXPECT_EQ(Object::GetOffsetOfInstanceIdMember(), 8u);
    EXPECT_EQ(id, box->GetInstanceID());
    DestroySingleObject(box);
}

TEST_F(ObjectTest, AfterStepOneTheObjectIsUnregisteredWithIdZero)
{
    Object* shape = Make(TypeOf<TestShape>());
    const int32_t id = shape->GetInstanceID();
    delete_object_internal_step1(shape);
    EXPECT_EQ(shape->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    EXPECT_EQ(TestShape::mainThreadCleanups, 1);
    delete_object_internal_step2(shape);
    EXPECT_EQ(TestShape::mainThreadCleanups, 1);
}

TEST_F(ObjectTest, CheckInstanceIDsLoadedClearsTheIdsOfRegisteredObjects)
{
    Object* shape = Make(TypeOf<TestShape>());
    int32_t ids[] = {shape->GetInstanceID(), 12345, 0};
    Object::CheckInstanceIDsLoaded(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 12345);
    DestroySingleObject(shape);
}

Object* s_Supplied = nullptr;

Object* SupplyObject(int32_t instanceID, void* context)
{
    *static_cast<int32_t*>(context) = instanceID;
    return s_Supplied;
}

TEST_F(ObjectTest, TypedReferencesResolveOnlyToObjectsOfTheirType)
{
    Object* circle = Make(TypeOf<TestCircle>());
    EXPECT_EQ(static_cast<TestShape*>(PPtr<TestShape>(static_cast<TestShape*>(circle))), circle);
    EXPECT_EQ(static_cast<TestBox*>(PPtr<TestBox>(circle->GetInstanceID())), nullptr);
    EXPECT_EQ(static_cast<TestShape*>(PPtr<TestShape>()), nullptr);

    // An id that is not registered comes from content loading, for file ids only.
    Object* box = ProduceWithID(TypeOf<TestBox>(), 9, kCreateOffMainThread);
    s_Supplied = box;
    int32_t asked = 0;
    SetLoadObjectImmediateCallback(&SupplyObject, &asked);
    EXPECT_EQ(static_cast<TestBox*>(PPtr<TestBox>(9)), box);
    EXPECT_EQ(asked, 9);
    asked = 0;
    EXPECT_EQ(static_cast<TestBox*>(PPtr<TestBox>(-9)), nullptr);
    EXPECT_EQ(asked, 0);
    SetLoadObjectImmediateCallback(nullptr, nullptr);
    DestroySingleObject(box);
    DestroySingleObject(circle);
}

TEST_F(ObjectTest, ExecutionRestrictionsAreSavedAndRestored)
{
    const ExecutionRestrictions saved = SetExecutionRestrictions(kRestrictSendMessage);
    EXPECT_EQ(saved, kNoRestriction);
    EXPECT_EQ(GetExecutionRestrictions(), kRestrictSendMessage);
    EXPECT_EQ(SetExecutionRestrictions(saved), kRestrictSendMessage);

    EXPECT_EQ(GetExecutionRestrictions(-20), kNoRestriction);
    EXPECT_EQ(SetExecutionRestrictions(-20, kRestrictInSetParent), kNoRestriction);
    EXPECT_EQ(GetExecutionRestrictions(-20), kRestrictInSetParent);
    EXPECT_EQ(SetExecutionRestrictions(-20, kNoRestriction), kRestrictInSetParent);
    EXPECT_EQ(GetExecutionRestrictions(-20), kNoRestriction);
}
} // namespace
