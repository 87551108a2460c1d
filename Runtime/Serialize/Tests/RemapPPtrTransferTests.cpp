// The reference visitor: which fields reach the functor with which meta flags, when references are
// rewritten, and the collection of an object's strong closure.
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/IDCollectorFunctor.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Testing/EngineText.h"

namespace
{
// Maps ids through a table (others stay) and records every visit.
class RemapTestFunctor : public GenerateIDFunctor
{
public:
    explicit RemapTestFunctor(std::map<int32_t, int32_t> mapping = {}) : m_Mapping(std::move(mapping)) {}

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back({oldInstanceID, uint32_t(metaFlags)});
        const auto found = m_Mapping.find(oldInstanceID);
        return found != m_Mapping.end() ? found->second : oldInstanceID;
    }

    std::vector<std::pair<int32_t, uint32_t>> visits;

private:
    std::map<int32_t, int32_t> m_Mapping;
};

struct RemapTestInner
{
    int32_t count = 3;
    PPtr<Object> strong;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(strong, "strong", kMetaStrongReference);
    }
};

struct RemapTestRecord
{
    PPtr<Object> first;
    core::string name{"kept"};
    RemapTestInner inner;
    dynamic_array<PPtr<Object>> list{kMemTempAlloc};
    std::map<PPtr<Object>, int32_t, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> byReference{
        [](const PPtr<Object>& a, const PPtr<Object>& b) { return a.GetInstanceID() < b.GetInstanceID(); }};
    float weight = 0.5f;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(name, "name");
        transfer.Transfer(inner, "inner", TransferMetaFlags(0x10));
        transfer.Transfer(list, "list", kMetaInternal);
        transfer.Transfer(byReference, "byReference");
        transfer.Transfer(weight, "weight");
    }
};

std::vector<std::pair<int32_t, uint32_t>> RemapRecord(RemapTestRecord& record, RemapTestFunctor& functor,
                                                      bool readPPtrs)
{
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, readPPtrs);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(record, "record");
    EXPECT_EQ(transfer.GetCurrentMetaMask(), kMetaNone);
    return functor.visits;
}

RemapTestRecord MakeRemapRecord()
{
    RemapTestRecord record;
    record.first.SetInstanceID(10);
    record.inner.strong.SetInstanceID(20);
    record.list.push_back(PPtr<Object>(30));
    record.list.push_back(PPtr<Object>(31));
    record.byReference[PPtr<Object>(40)] = 1;
    record.byReference[PPtr<Object>(41)] = 2;
    return record;
}

TEST(RemapPPtrTransfer, VisitsEveryReferenceWithTheFlagsOfItsEnclosingFields)
{
    RemapTestRecord record = MakeRemapRecord();
    RemapTestFunctor functor;
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {10, 0}, {20, 0x50}, {30, kMetaInternal}, {31, kMetaInternal}, {40, 0}, {41, 0}};
    EXPECT_EQ(RemapRecord(record, functor, false), expected);
}

TEST(RemapPPtrTransfer, RewritesReferencesOnlyWhenReadingThem)
{
    const std::map<int32_t, int32_t> mapping = {{10, 11}, {20, 21}, {31, 0}, {41, 39}};
    for (bool readPPtrs : {false, true})
    {
        RemapTestRecord record = MakeRemapRecord();
        RemapTestFunctor functor(mapping);
        RemapRecord(record, functor, readPPtrs);
        EXPECT_EQ(record.first.GetInstanceID(), readPPtrs ? 11 : 10);
        EXPECT_EQ(record.inner.strong.GetInstanceID(), readPPtrs ? 21 : 20);
        EXPECT_EQ(record.list[1].GetInstanceID(), readPPtrs ? 0 : 31);
        // A rewritten key moves its entry.
        std::vector<std::pair<int32_t, int32_t>> entries;
        for (const auto& [key, value] : record.byReference)
            entries.push_back({key.GetInstanceID(), value});
        EXPECT_EQ(entries, readPPtrs ? (std::vector<std::pair<int32_t, int32_t>>{{39, 2}, {40, 1}})
                                     : (std::vector<std::pair<int32_t, int32_t>>{{40, 1}, {41, 2}}));
        EXPECT_EQ(Text(record.name), "kept");
        EXPECT_EQ(record.inner.count, 3);
        EXPECT_EQ(record.weight, 0.5f);
    }
}

TEST(RemapPPtrTransfer, TheRewriteMarkFollowsTheLastReference)
{
    for (bool readPPtrs : {false, true})
    {
        RemapTestFunctor functor;
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, readPPtrs);
        transfer.SetGenerateIDFunctor(&functor);
        PPtr<Object> reference(5);
        int32_t plain = 0;
        transfer.Transfer(reference, "reference");
        EXPECT_EQ(transfer.DidReadLastPPtrProperty(), readPPtrs);
        transfer.Transfer(plain, "plain");
        EXPECT_EQ(transfer.DidReadLastPPtrProperty(), readPPtrs);
    }
}

// A component with an ordinary reference to another object.
class RemapTestRenderer : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(RemapTestRenderer, Oxlen::Component)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    RemapTestRenderer(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}

    PPtr<Object> m_Material;
};
} // namespace

OXLEN_IMPLEMENT_OBJECT(RemapTestRenderer, 91030);

template <class TransferFunction>
void RemapTestRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(RemapTestRenderer)

namespace
{
class RemapObjectsTest : public CoreClassesTest
{
protected:
    void RegisterTestClasses() override { RegisterOxlenClass<RemapTestRenderer>("Test"); }

    static std::vector<int32_t> Sorted(const core::hash_set<int32_t>& ids)
    {
        std::vector<int32_t> sorted(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

TEST_F(RemapObjectsTest, CollectionFollowsOnlyTheHierarchyAndVisitsEachObjectOnce)
{
    GameObject* hero = MakeGameObject("Hero", false);
    TestComponent* first = AddTestComponent(*hero, "first");
    RemapTestRenderer* renderer = Make<RemapTestRenderer>();
    hero->AddComponentInternal(renderer);
    TestNamedAsset* material = Make<TestNamedAsset>();
    renderer->m_Material = material;

    core::hash_set<int32_t> ids(kMemTempAlloc);
    CollectPPtrs(*hero, ids);
    std::vector<int32_t> expected = {hero->GetInstanceID(), first->GetInstanceID(), renderer->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(ids), expected);

    // From a component the game object and its other components are reached just the same.
    core::hash_set<int32_t> fromComponent(kMemTempAlloc);
    CollectPPtrs(*renderer, fromComponent);
    EXPECT_EQ(Sorted(fromComponent), expected);
}

TEST_F(RemapObjectsTest, RewritingAGameObjectAndItsComponentsMovesThemToOtherObjects)
{
    GameObject* original = MakeGameObject("Original", false);
    TestComponent* component = AddTestComponent(*original, "component");
    GameObject* clone = MakeGameObject("Clone", false);
    TestOtherComponent* cloneComponent = Make<TestOtherComponent>();
    const auto remap = [&](std::map<int32_t, int32_t> mapping)
    {
        RemapTestFunctor functor(std::move(mapping));
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
        transfer.SetGenerateIDFunctor(&functor);
        original->VirtualRedirectTransfer(transfer);
        component->VirtualRedirectTransfer(transfer);
        return functor.visits;
    };

    const std::vector<std::pair<int32_t, uint32_t>> visits =
        remap({{component->GetInstanceID(), cloneComponent->GetInstanceID()},
               {original->GetInstanceID(), clone->GetInstanceID()}});
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{component->GetInstanceID(), 0x10000041},
                                                                {original->GetInstanceID(), 0x41}};
    EXPECT_EQ(visits, expected);
    ASSERT_EQ(original->GetComponentCount(), 1);
    EXPECT_EQ(original->GetComponentPtrAtIndex(0), cloneComponent);
    EXPECT_EQ(original->QueryComponentByExactType(TypeOf<TestOtherComponent>()), cloneComponent);
    EXPECT_EQ(component->GetGameObjectPtr(), clone);

    // Back again, so that the objects are destroyed as they were made.
    remap({{cloneComponent->GetInstanceID(), component->GetInstanceID()},
           {clone->GetInstanceID(), original->GetInstanceID()}});
    EXPECT_EQ(original->GetComponentPtrAtIndex(0), component);
    EXPECT_EQ(component->GetGameObjectPtr(), original);
}

// The loader clears pointers to objects it drops while their neighbours are not registered yet:
// PPtrs stay out of such a walk, and a pointer whose id stays is not looked up again (the lookup
// would not find an unregistered object and clear it).
TEST_F(RemapObjectsTest, AWalkOfDirectPointersOnlyRewritesNothingElse)
{
    GameObject* hero = MakeGameObject("Hero", false);
    RemapTestRenderer* renderer = Make<RemapTestRenderer>();
    hero->AddComponentInternal(renderer);
    TestNamedAsset* material = Make<TestNamedAsset>();
    renderer->m_Material = material;
    Object* unregistered =
        Object::Produce(TypeOf<Object>(), TypeOf<TestComponent>(), 0x7FFF0002, kMemBaseObject, kCreateOffMainThread);
    ASSERT_NE(unregistered, nullptr);
    Oxlen::Component& loose = *static_cast<Oxlen::Component*>(unregistered);
    GameObject::AddComponentInternal(*hero, loose);

    RemapTestFunctor functor(std::map<int32_t, int32_t>{{material->GetInstanceID(), 0}});
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
    transfer.SetVisitDirectPointersOnly(true);
    transfer.SetGenerateIDFunctor(&functor);
    hero->VirtualRedirectTransfer(transfer);
    renderer->VirtualRedirectTransfer(transfer);
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {renderer->GetInstanceID(), 0x10000041}, {0x7FFF0002, 0x10000041}, {hero->GetInstanceID(), 0x41}};
    EXPECT_EQ(functor.visits, expected);
    EXPECT_EQ(renderer->m_Material.GetInstanceID(), material->GetInstanceID());
    ASSERT_EQ(hero->GetComponentCount(), 2);
    EXPECT_EQ(hero->GetComponentPtrAtIndex(1), &loose);

    GameObject::RemoveComponentFromGameObjectInternal(loose);
    DestroySingleObject(unregistered);
}
} // namespace
