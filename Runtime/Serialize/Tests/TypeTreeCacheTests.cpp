// The cache of generated type trees: sharing, keys, domain unloads and managed classes built in the
// managed runtime stand-in.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Testing/LogCapture.h"

// A script host whose instance and cachability the test sets.
class TypeTreeCacheTestHost : public Object, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(TypeTreeCacheTestHost, Object)
public:
    TypeTreeCacheTestHost(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    ScriptingObjectPtr GetManagedInstance() const override { return instance; }
    bool GeneratedTypeTreeIsCachable() const override { return cachable; }

    ScriptingObjectPtr instance;
    bool cachable = true;
};

OXLEN_IMPLEMENT_OBJECT(TypeTreeCacheTestHost, 91040);

const ConstVariantRef* TypeTreeCacheTestHost::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {[](Object* object) -> void* {
        return static_cast<IManagedObjectHost*>(static_cast<TypeTreeCacheTestHost*>(object));
    }};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

namespace
{
using TypeTreeCache::GetTypeTree;

class TypeTreeCacheTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        ASSERT_TRUE(EnsureNatrunRunning());
        m_Image = natrunbuild_image_new(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        TypeTreeCache::SetManagedFieldsTransfer(nullptr);
        CoreClassesTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterOxlenClass<TypeTreeCacheTestHost>("Test"); }

    NatrunClass* MakeClass(const char* nameSpace, const char* name, uint32_t flags = kNatrunTypeAttributePublic)
    {
        return natrunbuild_class_new(m_Image, nameSpace, name, nullptr, flags);
    }

    NatrunImage* m_Image = nullptr;
};

bool IsRootOnly(const TypeTree& tree)
{
    return tree.GetData()->m_Nodes.size() == 1;
}

// Adds one int field "m_Hits" for every managed instance or class.
void TransferHitsField(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr, ScriptingClassPtr)
{
    int hits = 0;
    transfer.Transfer(hits, "m_Hits");
}

TEST_F(TypeTreeCacheTest, MissingInputGivesARootOnlyTree)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Old", "Base"}, {1, "int", "m_Stale"}});
    EXPECT_FALSE(GetTypeTree(static_cast<const Object*>(nullptr), kNoTransferInstructionFlags, tree));
    EXPECT_TRUE(IsRootOnly(tree));
    BuildTestTree(tree, {{0, "Old", "Base"}, {1, "int", "m_Stale"}});
    EXPECT_FALSE(GetTypeTree(ScriptingObjectPtr(), kNoTransferInstructionFlags, tree));
    EXPECT_TRUE(IsRootOnly(tree));
    EXPECT_FALSE(GetTypeTree(ScriptingClassPtr(), kNoTransferInstructionFlags, tree));
    EXPECT_TRUE(IsRootOnly(tree));
    EXPECT_FALSE(GetTypeTree("Nowhere", "Game", "NoSuchAssembly", kNoTransferInstructionFlags, tree));
    EXPECT_TRUE(IsRootOnly(tree));
}

TEST_F(TypeTreeCacheTest, CachedTreesAreSharedAndEqualFreshOnesForEveryFlagSet)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    const TransferInstructionFlags flagSets[] = {kNoTransferInstructionFlags, TransferInstructionFlags(0x1),
                                                 TransferInstructionFlags(0x4000),
                                                 TransferInstructionFlags(0x80004001)};
    std::vector<TypeTreeShareableData*> seen;
    for (TransferInstructionFlags flags : flagSets)
    {
        SCOPED_TRACE(uint64_t(flags));
        TypeTree first(kMemTypeTree);
        TypeTree second(kMemTypeTree);
        ASSERT_TRUE(GetTypeTree(gameObject, flags, first));
        ASSERT_TRUE(GetTypeTree(gameObject, flags, second));
        EXPECT_EQ(first.GetData(), second.GetData());
        TypeTree fresh(kMemTypeTree);
        GenerateTypeTreeTransfer transfer(fresh, flags, gameObject, int(sizeof(GameObject)));
        gameObject->VirtualRedirectTransfer(transfer);
        EXPECT_EQ(TreeRows(second), TreeRows(fresh));
        EXPECT_EQ(second.GetData()->m_FlagsAtGeneration, uint64_t(flags));
        seen.push_back(first.GetData());
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[0]);
}

TEST_F(TypeTreeCacheTest, ADomainUnloadMakesTheNextLookupGenerateWhileHandedOutTreesStayValid)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    TypeTree before(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(gameObject, kNoTransferInstructionFlags, before));
    const std::vector<TreeRow> rows = TreeRows(before);
    GlobalCallbacks::Get().domainUnloadComplete.Invoke();
    EXPECT_FALSE(before.IsDataShared());
    EXPECT_EQ(TreeRows(before), rows);
    TypeTree after(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(gameObject, kNoTransferInstructionFlags, after));
    EXPECT_NE(after.GetData(), before.GetData());
    EXPECT_EQ(TreeRows(after), rows);
}

TEST_F(TypeTreeCacheTest, ScriptHostsAreKeyedByTheirInstancesClassAndMayRefuseCaching)
{
    TypeTreeCacheTestHost* host = Make<TypeTreeCacheTestHost>();
    TypeTree bare(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(host, kNoTransferInstructionFlags, bare));
    host->instance = scripting_object_new(MakeClass("Game", "Hero"));
    TypeTree hero(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(host, kNoTransferInstructionFlags, hero));
    EXPECT_NE(hero.GetData(), bare.GetData());
    TypeTree heroAgain(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(host, kNoTransferInstructionFlags, heroAgain));
    EXPECT_EQ(heroAgain.GetData(), hero.GetData());

    host->instance = scripting_object_new(MakeClass("Game", "Villain"));
    host->cachable = false;
    TypeTree villain(kMemTypeTree);
    TypeTree villainAgain(kMemTypeTree);
    EXPECT_FALSE(GetTypeTree(host, kNoTransferInstructionFlags, villain));
    EXPECT_FALSE(GetTypeTree(host, kNoTransferInstructionFlags, villainAgain));
    EXPECT_NE(villain.GetData(), villainAgain.GetData());
    EXPECT_NE(villain.GetData(), hero.GetData());
}

TEST_F(TypeTreeCacheTest, ManagedClassesGetTheirTreeByClassInstanceOrName)
{
    TypeTreeCache::SetManagedFieldsTransfer(&TransferHitsField);
    NatrunClass* klass = MakeClass("Game.Units", "Hero");
    TypeTree byClass(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(klass, kNoTransferInstructionFlags, byClass));
    const std::vector<TreeRow> expected = {{0, "Hero", "Base", 4, 0, 0, 1, 0}, {1, "int", "m_Hits", 4, 1, 0}};
    EXPECT_EQ(TreeRows(byClass), expected);
    TypeTree byInstance(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(scripting_object_new(klass), kNoTransferInstructionFlags, byInstance));
    EXPECT_EQ(byInstance.GetData(), byClass.GetData());
    TypeTree byName(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree("Hero", "Game.Units", scripting_class_get_assemblyname(klass), kNoTransferInstructionFlags,
                            byName));
    EXPECT_EQ(byName.GetData(), byClass.GetData());
    TypeTree otherFlags(kMemTypeTree);
    ASSERT_TRUE(GetTypeTree(klass, TransferInstructionFlags(0x1), otherFlags));
    EXPECT_NE(otherFlags.GetData(), byClass.GetData());
}

TEST_F(TypeTreeCacheTest, AClassWithoutInstancesStillGetsATreeAfterAWarning)
{
    const struct
    {
        const char* nameSpace;
        const char* expected;
    } cases[] = {
        {"Game", "The class 'Game.Shape' could not be instantiated!"},
        {"", "The class 'Shape' could not be instantiated!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        NatrunClass* abstract =
            MakeClass(c.nameSpace, "Shape", kNatrunTypeAttributePublic | kNatrunTypeAttributeAbstract);
        LogCapture log;
        log.Expect(LogType_Warning, c.expected);
        TypeTree tree(kMemTypeTree);
        EXPECT_TRUE(GetTypeTree(abstract, kNoTransferInstructionFlags, tree));
        EXPECT_STREQ(tree.Root().Type().c_str(), "Shape");
    }
}

TEST_F(TypeTreeCacheTest, AClassWithOnlyPlainFieldsHasNoManagedReferences)
{
    TypeTreeCache::SetManagedFieldsTransfer(&TransferHitsField);
    EXPECT_FALSE(TypeTreeQueries::HasManagedReferences(MakeClass("Game", "Plain")));
    EXPECT_FALSE(TypeTreeQueries::HasManagedReferences(ScriptingClassPtr()));
}

TEST_F(TypeTreeCacheTest, ClassSignaturesNameNestedClassesThroughTheirOuterClass)
{
    NatrunClass* outer = MakeClass("Game", "Outer");
    NatrunClass* inner = MakeClass("", "Inner");
    natrunbuild_class_set_declaring_type(inner, outer);
    const core::string assembly = scripting_class_get_assemblyname(inner);
    const uint64_t expected = TypeTreeQueries::GenerateTypeTreeSignature("Outer/Inner", "Game", assembly);
    EXPECT_EQ(TypeTreeQueries::GenerateTypeTreeSignatureValue(inner), expected);
    EXPECT_EQ(TypeTreeQueries::GenerateTypeTreeSignature(inner), expected);
    EXPECT_NE(TypeTreeQueries::GenerateTypeTreeSignature(outer), expected);
}

TEST_F(TypeTreeCacheTest, ThreadsLookingUpWhileTheCacheIsClearedGetEqualTrees)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    TypeTree reference(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(reference, kNoTransferInstructionFlags, gameObject, int(sizeof(GameObject)));
    gameObject->VirtualRedirectTransfer(transfer);
    constexpr int kThreads = 4;
    std::vector<std::vector<TreeRow>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&results, gameObject, i]
            {
                for (int round = 0; round < 20; ++round)
                {
                    TypeTree tree(kMemTypeTree);
                    GetTypeTree(gameObject, TransferInstructionFlags(round % 3), tree);
                    if (round % 3 == 0)
                        results[size_t(i)] = TreeRows(tree);
                }
            });
    }
    // Domain unloads meanwhile: a tree found just before a clear must stay alive for its reader.
    threads.emplace_back(
        []
        {
            for (int round = 0; round < 20; ++round)
                TypeTreeCache::Reset();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& rows : results)
        EXPECT_EQ(rows, TreeRows(reference));
}
} // namespace
