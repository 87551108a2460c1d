#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

struct RootMotionData;

namespace
{
class TypeManagerTest : public BaseClassesTest
{
};

std::vector<const Oxlen::Type*> DerivedTypes(const Oxlen::Type* type, Oxlen::TypeFilterOptions options)
{
    dynamic_array<const Oxlen::Type*> found(kMemTempAlloc);
    type->FindAllDerivedClasses(found, options);
    return std::vector<const Oxlen::Type*>(found.begin(), found.end());
}

// Records of value types made up by a test; they must outlive the registry that refers to them.
std::vector<Oxlen::Type> MakeRecords(size_t count)
{
    return std::vector<Oxlen::Type>(count, Oxlen::Type{kUnregisteredRTTI});
}

TEST_F(TypeManagerTest, NumbersTheTreeDepthFirstWithSiblingsInNameOrder)
{
    struct Row
    {
        const Oxlen::Type* type;
        uint32_t index;
        uint32_t descendants;
    };
    const Row rows[] = {
        {TypeOf<Object>(), 0, 6},     {TypeOf<TestAbstractBase>(), 1, 4}, {TypeOf<TestBox>(), 2, 1},
        {TypeOf<TestShape>(), 3, 2},  {TypeOf<TestCircle>(), 4, 1},       {TypeOf<TestStandalone>(), 5, 1},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.type->typeIndex, row.index) << row.type->className;
        EXPECT_EQ(row.type->descendantCount, row.descendants) << row.type->className;
    }
}

TEST_F(TypeManagerTest, EveryNumberedTypeSitsAtItsIndexAndTheRootsFollowObjectsTree)
{
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    // Object's tree of six, then the twelve built-in value types as roots of one type each.
    ASSERT_EQ(types.count, 18);
    for (int32_t i = 0; i < types.count; ++i)
    {
        ASSERT_NE(types.types[i], nullptr) << i;
        EXPECT_EQ(types.types[i]->typeIndex, uint32_t(i));
        if (i >= 6)
        {
            EXPECT_EQ(types.types[i]->baseType, nullptr) << types.types[i]->className;
            EXPECT_EQ(types.types[i]->descendantCount, 1u) << types.types[i]->className;
        }
    }
}

TEST_F(TypeManagerTest, NumberingASecondTimeIsRefused)
{
    static Oxlen::Type late{kUnregisteredRTTI};
    TypeManager::Get().RegisterNonObjectType(91002, &late, "TestLate", "");
    LogCapture log;
    log.Expect(LogType_Error, "The types are numbered already.");
    TypeManager::Get().InitializeAllTypes();
    EXPECT_EQ(RTTI::GetRuntimeTypes().count, 18);
    EXPECT_EQ(TypeOf<TestShape>()->typeIndex, 3u);
    EXPECT_EQ(late.typeIndex, RTTI::kUnassignedTypeIndex) << "registered after numbering";
}

TEST_F(TypeManagerTest, DerivedTypeTestFollowsTheTree)
{
    struct Row
    {
        const Oxlen::Type* derived;
        const Oxlen::Type* base;
        bool expected;
    };
    const Row rows[] = {
        {TypeOf<TestShape>(), TypeOf<TestShape>(), true},
        {TypeOf<TestCircle>(), TypeOf<TestShape>(), true},
        {TypeOf<TestCircle>(), TypeOf<TestAbstractBase>(), true},
        {TypeOf<TestCircle>(), TypeOf<Object>(), true},
        {TypeOf<TestShape>(), TypeOf<TestCircle>(), false},
        {TypeOf<TestBox>(), TypeOf<TestShape>(), false},
        {TypeOf<TestStandalone>(), TypeOf<TestAbstractBase>(), false},
        {TypeOf<int>(), TypeOf<float>(), false},
        {TypeOf<int>(), TypeOf<Object>(), false},
        {TypeOf<Object>(), TypeOf<int>(), false},
        {TypeOf<int>(), TypeOf<int>(), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.derived->IsDerivedFrom(row.base), row.expected)
            << row.derived->className << " from " << row.base->className;
}

TEST_F(TypeManagerTest, RegisterOxlenClassCopiesTheClassRegistration)
{
    const Oxlen::Type* circle = TypeOf<TestCircle>();
    EXPECT_EQ(circle->persistentTypeID, 90003);
    EXPECT_STREQ(circle->className, "TestCircle");
    EXPECT_STREQ(circle->namespaceName, "");
    EXPECT_STREQ(circle->moduleName, "Test");
    EXPECT_EQ(circle->baseType, TypeOf<TestShape>());
    EXPECT_EQ(circle->instanceSize, int32_t(sizeof(TestCircle)));
    EXPECT_NE(circle->produceFunction, nullptr);
    EXPECT_FALSE(circle->isAbstract);
    EXPECT_TRUE(circle->isSealed);
    EXPECT_FALSE(circle->isEditorOnly);
    EXPECT_FALSE(circle->isStripped);

    EXPECT_TRUE(TypeOf<TestAbstractBase>()->isAbstract);
    EXPECT_FALSE(TypeOf<TestAbstractBase>()->isSealed);
    const Oxlen::Type* object = TypeOf<Object>();
    EXPECT_EQ(object->persistentTypeID, 0);
    EXPECT_STREQ(object->moduleName, "Core");
    EXPECT_TRUE(object->isAbstract);
    EXPECT_EQ(object->baseType, nullptr);
}

TEST_F(TypeManagerTest, AStrippedTypeIsKnownByIdOnlyAndDerivesFromNothing)
{
    static Oxlen::Type stripped{kUnregisteredRTTI};
    TypeManager::Get().RegisterStrippedType(91000, &stripped, "TestStripped", "Game");
    EXPECT_TRUE(stripped.isStripped);
    EXPECT_EQ(stripped.persistentTypeID, 91000);
    EXPECT_STREQ(stripped.className, "TestStripped");
    EXPECT_STREQ(stripped.namespaceName, "Game");
    EXPECT_STREQ(stripped.moduleName, "undefined");
    EXPECT_EQ(stripped.instanceSize, -1);
    EXPECT_EQ(stripped.typeIndex, RTTI::kUnassignedTypeIndex);
    EXPECT_EQ(stripped.descendantCount, 0u);
    EXPECT_EQ(stripped.baseType, nullptr);
    EXPECT_EQ(stripped.produceFunction, nullptr);

    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(91000), &stripped);
    EXPECT_EQ(Oxlen::Type::FindTypeByName("TestStripped"), nullptr);
    EXPECT_FALSE(stripped.IsDerivedFrom(TypeOf<Object>()));
    EXPECT_FALSE(TypeOf<Object>()->IsDerivedFrom(&stripped));
    EXPECT_TRUE(DerivedTypes(&stripped, Oxlen::kAllTypes).empty());
}

TEST_F(TypeManagerTest, FindsTypesByNameAndId)
{
    EXPECT_EQ(Oxlen::Type::FindTypeByName("TestShape"), TypeOf<TestShape>());
    EXPECT_EQ(Oxlen::Type::FindTypeByName("testshape", Oxlen::kCaseInsensitive), TypeOf<TestShape>());
    EXPECT_EQ(Oxlen::Type::FindTypeByName("testshape"), nullptr);
    EXPECT_EQ(Oxlen::Type::FindTypeByName("TestNoSuchClass"), nullptr);
    EXPECT_EQ(Oxlen::Type::FindTypeByName("int"), TypeOf<int>());
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(90004), TypeOf<TestBox>());
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(100000), TypeOf<int>());
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(12345678), nullptr);
}

TEST_F(TypeManagerTest, FullNameJoinsNamespaceAndClassName)
{
    static Oxlen::Type named{kUnregisteredRTTI};
    TypeManager::Get().RegisterNonObjectType(91001, &named, "Thing", "Game");
    EXPECT_EQ(std::string(named.GetFullName().c_str()), "Game::Thing");
    EXPECT_EQ(std::string(TypeOf<TestShape>()->GetFullName().c_str()), "TestShape");
}

TEST_F(TypeManagerTest, AnUnknownIdGetsOneLastingPlaceholder)
{
    const Oxlen::Type* stub = Oxlen::Type::GetDeserializationStubForPersistentTypeID(4242);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(Oxlen::Type::GetDeserializationStubForPersistentTypeID(4242), stub);
    EXPECT_STREQ(stub->className, "[UNREGISTERED]");
    EXPECT_EQ(stub->persistentTypeID, 4242);
    EXPECT_EQ(stub->typeIndex, RTTI::kUnassignedTypeIndex);
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(4242), nullptr);
}

TEST_F(TypeManagerTest, ListsATypeAndItsDescendantsInIndexOrder)
{
    const std::vector<const Oxlen::Type*> all = {TypeOf<TestAbstractBase>(), TypeOf<TestBox>(), TypeOf<TestShape>(),
                                                 TypeOf<TestCircle>()};
    EXPECT_EQ(DerivedTypes(TypeOf<TestAbstractBase>(), Oxlen::kAllTypes), all);
    EXPECT_EQ(DerivedTypes(TypeOf<TestAbstractBase>(), Oxlen::kOnlyNonAbstract),
              (std::vector<const Oxlen::Type*>{TypeOf<TestBox>(), TypeOf<TestShape>(), TypeOf<TestCircle>()}));
    EXPECT_EQ(DerivedTypes(TypeOf<TestCircle>(), Oxlen::kAllTypes),
              (std::vector<const Oxlen::Type*>{TypeOf<TestCircle>()}));

    dynamic_array<int32_t> ids(kMemTempAlloc);
    TypeManager::Get().FindAllRTTIDerivedTypes(90001, ids, false);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{90001, 90004, 90002, 90003}));
    ids.clear();
    TypeManager::Get().FindAllRTTIDerivedTypes(12345678, ids, false);
    EXPECT_TRUE(ids.empty());
}

TEST_F(TypeManagerTest, ClassCallbacksRunByPersistentIdAndOnlyWhereTheClassDeclaresThem)
{
    TypeManager& manager = TypeManager::Get();
    manager.CallInitializeTypes();
    manager.CallPostInitializeTypes();
    manager.CleanupAllTypes();
    // TestCircle inherits TestShape's callbacks: they run once, for TestShape.
    EXPECT_EQ(g_ClassCallbacks, (std::vector<std::string>{"TestShape initialize", "TestStandalone initialize",
                                                           "TestShape post-initialize", "TestStandalone cleanup",
                                                           "TestShape cleanup"}));
}

TEST_F(TypeManagerTest, AttributesAreListedAndTestedByTypeIndex)
{
    EXPECT_TRUE(HasAttribute<HasNoReferencesAttribute>(TypeOf<TestBox>()));
    EXPECT_FALSE(HasAttribute<HasNoReferencesAttribute>(TypeOf<TestShape>()));
    EXPECT_FALSE(HasAttribute<ManagedObjectHostAttribute>(TypeOf<TestBox>()));

    Oxlen::TypeAttributes attributes;
    TypeOf<TestBox>()->GetAttributes(attributes);
    ASSERT_EQ(attributes.attributeCount, 1u);
    Oxlen::TypeAttributesIterator it(attributes);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.GetCurrent().type, TypeOf<HasNoReferencesAttribute>());
    it.Next();
    EXPECT_FALSE(it.IsValid());
    TypeOf<TestShape>()->GetAttributes(attributes);
    EXPECT_EQ(attributes.attributeCount, 0u);
}

TEST(TypeManagerRegistration, RegisterAllClassesRegistersTheValueTypesAndLoadsTheModules)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    EXPECT_EQ(Oxlen::Type::FindTypeByName("RootMotionData"), TypeOf<RootMotionData>());
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(100011), TypeOf<void>());
    EXPECT_TRUE(ModuleManager::Get().loaded);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

TEST(TypeManagerRegistration, NumbersAFullTable)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::vector<Oxlen::Type> records = MakeRecords(RTTI::kMaxRuntimeTypeCount - 1);
    for (size_t i = 0; i < records.size(); ++i)
        TypeManager::Get().RegisterNonObjectType(int32_t(300000 + i), &records[i], "TestValue", "");
    TypeManager::Get().InitializeAllTypes();
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    EXPECT_EQ(types.count, int32_t(RTTI::kMaxRuntimeTypeCount));
    EXPECT_NE(types.types[RTTI::kMaxRuntimeTypeCount - 1], nullptr);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

TEST(TypeManagerDeathTest, ASecondClassUnderAnIdStopsTheProcess)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the log goes to the console
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            RegisterOxlenClass<TestShape>("Test");
            static Oxlen::Type duplicate{kUnregisteredRTTI};
            TypeManager::Get().RegisterNonObjectType(90002, &duplicate, "TestDuplicate", "");
        },
        "ClassID 90002 \\(TestDuplicate\\) conflicts with that of another class \\(TestShape\\)\\. Please resolve the "
        "conflict\\.");
}

// One type more than the runtime type table holds (Object is the extra one).
TEST(TypeManagerDeathTest, NumberingMoreTypesThanTheTableHoldsStopsTheProcess)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            static std::vector<Oxlen::Type> records = MakeRecords(RTTI::kMaxRuntimeTypeCount);
            for (size_t i = 0; i < records.size(); ++i)
                TypeManager::Get().RegisterNonObjectType(int32_t(300000 + i), &records[i], "TestValue", "");
            TypeManager::Get().InitializeAllTypes();
        },
        "1025 types are registered, but the type registry can number at most 1024 types\\.");
}
} // namespace
