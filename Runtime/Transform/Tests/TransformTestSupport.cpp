#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(TransformTestComponent, 91001);
OXLEN_IMPLEMENT_OBJECT(TransformTestCollider, 91002);
OXLEN_IMPLEMENT_OBJECT(TransformTestBoxCollider, 91003);
OXLEN_IMPLEMENT_OBJECT(TransformTestLight, 91004);
OXLEN_IMPLEMENT_OBJECT(TransformMessageListener, 91005);
OXLEN_IMPLEMENT_OBJECT(TransformTestReplacement, 91006);
OXLEN_IMPLEMENT_OBJECT(TransformTestAbstractComponent, 91007);
OXLEN_IMPLEMENT_OBJECT(TransformTestRenderer, 91008);

namespace
{
void RecordTransformMessage(void* receiver, int messageID, MessageData&)
{
    TransformMessageListener& listener = *static_cast<TransformMessageListener*>(static_cast<Object*>(receiver));
    listener.Record(listener.label + " " + MessageHandler::Get().MessageIDToMessageIdentifier(messageID)->messageName,
                    listener.onMessage);
}
} // namespace

namespace transformtest
{
namespace
{
struct HierarchyNotice
{
    uint32_t kind;
    std::vector<std::string> transforms;
};
std::vector<HierarchyNotice> s_HierarchyNotices;

template <uint32_t Kind>
void RecordHierarchyNotice(const TransformAccess* transforms, uint32_t count)
{
    HierarchyNotice notice{Kind, {}};
    for (uint32_t i = 0; i < count; ++i)
        notice.transforms.push_back(transforms[i].hierarchy->transforms[transforms[i].index]->GetName());
    s_HierarchyNotices.push_back(notice);
}
} // namespace
} // namespace transformtest

void TransformMessageListener::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    for (const MessageIdentifier* message :
         {&kBeforeTransformParentChanged, &kTransformParentChanged, &kTransformChildrenChanged,
          &kOnRectTransformDimensionsChange, &kOnRectTransformRemoved})
        handler.RegisterMessageCallback(TypeOf<TransformMessageListener>(), *message, &RecordTransformMessage, nullptr);
}

namespace transformtest
{
namespace
{
// The source every new transform is copied from: one slot in use with identity values.
TransformHierarchy* s_SingleTransform = nullptr;

TransformHierarchy* CreateSingleTransform()
{
    TransformHierarchy* single = TransformInternal::CreateTransformHierarchy(1, kMemTransform);
    single->firstFreeIndex = -1;
    single->localTransforms[0] = TransformTRS{Vector3f::zero, 0.0f, Quaternionf::identity, Vector3f::one, 0.0f};
    single->parentIndices[0] = -1;
    single->deepChildCount[0] = 1;
    single->transforms[0] = nullptr;
    single->systemInterested[0] = 0;
    single->hierarchySystemInterested[0] = 0;
    single->transformTypes[0] = kTransformTypeNoScale;
    return single;
}

uint32_t AppendAfter(TransformHierarchy& hierarchy, int32_t parent, uint32_t after)
{
    uint32_t first, last;
    TransformInternal::AddTransformSubhierarchy(*s_SingleTransform, 0, hierarchy, first, last, 0, 0, 0, false);
    hierarchy.parentIndices[first] = parent;
    if (parent != -1)
    {
        TransformInternal::InsertTransformThreadAfter(hierarchy, after, first, last);
        TransformInternal::UpdateDeepChildCountUpwards(hierarchy, parent, 1);
    }
    return first;
}
} // namespace

uint32_t LastSlotOfSubtree(const TransformHierarchy& hierarchy, uint32_t slot)
{
    int32_t last = static_cast<int32_t>(slot);
    for (uint32_t i = 1; i < hierarchy.deepChildCount[slot]; ++i)
        last = hierarchy.nextIndices[last];
    return static_cast<uint32_t>(last);
}

uint32_t AppendTransform(TransformHierarchy& hierarchy, int32_t parent)
{
    const uint32_t after = parent == -1 ? 0 : LastSlotOfSubtree(hierarchy, static_cast<uint32_t>(parent));
    return AppendAfter(hierarchy, parent, after);
}

void MoveSubtree(TransformHierarchy& hierarchy, uint32_t slot, uint32_t newParent)
{
    const uint32_t last = LastSlotOfSubtree(hierarchy, slot);
    const int32_t count = static_cast<int32_t>(hierarchy.deepChildCount[slot]);
    TransformInternal::UnlinkTransformThread(hierarchy, slot, last);
    TransformInternal::UpdateDeepChildCountUpwards(hierarchy, hierarchy.parentIndices[slot], -count);
    TransformInternal::InsertTransformThreadAfter(hierarchy, LastSlotOfSubtree(hierarchy, newParent), slot, last);
    TransformInternal::UpdateDeepChildCountUpwards(hierarchy, static_cast<int32_t>(newParent), count);
    hierarchy.parentIndices[slot] = static_cast<int32_t>(newParent);
}

std::vector<int32_t> ChainInUse(const TransformHierarchy& hierarchy)
{
    std::vector<int32_t> chain;
    for (int32_t i = hierarchy.capacity == 0 ? -1 : 0; i != -1 && chain.size() <= hierarchy.capacity;
         i = hierarchy.nextIndices[i])
        chain.push_back(i);
    return chain;
}

std::vector<int32_t> FreeChain(const TransformHierarchy& hierarchy)
{
    std::vector<int32_t> chain;
    for (int32_t i = hierarchy.firstFreeIndex; i != -1 && chain.size() <= hierarchy.capacity;
         i = hierarchy.nextIndices[i])
        chain.push_back(i);
    return chain;
}

void MarkChanged(TransformAccess access, uint64_t systems)
{
    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint64_t marked = systems & hierarchy.systemInterested[access.index];
    hierarchy.systemChanged[access.index] |= marked;
    hierarchy.combinedSystemChanged |= marked;
}

void MarkSubtreeChanged(TransformAccess access, uint64_t systems)
{
    int32_t slot = static_cast<int32_t>(access.index);
    for (uint32_t i = 0; i < access.hierarchy->deepChildCount[access.index]; ++i)
    {
        MarkChanged(TransformAccess{access.hierarchy, static_cast<uint32_t>(slot)}, systems);
        slot = access.hierarchy->nextIndices[slot];
    }
}

void RecordedTransformJob::Schedule(TransformHierarchy& hierarchy)
{
    ScheduleJobInternal(
        fence, [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &ran);
    ChangeDispatch().DidScheduleTransformJob(fence, hierarchy);
}

WorkerBlocker::WorkerBlocker(int workers)
{
    ScheduleJobForEachInternal(m_Fence, &Block, this, static_cast<unsigned>(workers), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_Started.load() < workers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(m_Started.load(), workers) << "the job workers did not all start blocking";
}

WorkerBlocker::~WorkerBlocker()
{
    Release();
}

void WorkerBlocker::Release()
{
    m_Released = true;
    if (m_Fence.handle != 0)
        CompleteFenceInternal(m_Fence);
}

void WorkerBlocker::Block(void* self, unsigned)
{
    WorkerBlocker& blocker = *static_cast<WorkerBlocker*>(self);
    blocker.m_Started.fetch_add(1);
    while (!blocker.m_Released.load())
        std::this_thread::yield();
}

void TransformTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    RegisterOxlenClass<TransformTestComponent>("Test");
    RegisterOxlenClass<TransformTestCollider>("Test");
    RegisterOxlenClass<TransformTestBoxCollider>("Test");
    RegisterOxlenClass<TransformTestLight>("Test");
    TypeManager::Get().InitializeAllTypes();
    BootConfig::GetGlobalConfig().Set("job-worker-count", std::to_string(WorkerCount()).c_str());
    JobSystem::CreateJobSystem();
    s_SingleTransform = CreateSingleTransform();
}

void TransformTest::TearDown()
{
    for (TransformHierarchy* hierarchy : m_Hierarchies)
        TransformInternal::DestroyTransformHierarchy(hierarchy);
    m_Hierarchies.clear();
    TransformInternal::DestroyTransformHierarchy(s_SingleTransform);
    s_SingleTransform = nullptr;
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

TestHierarchy TransformTest::Make(const std::vector<int32_t>& parents, uint32_t capacity)
{
    TestHierarchy made{Adopt(TransformInternal::CreateTransformHierarchy(
                           capacity != 0 ? capacity : static_cast<uint32_t>(parents.size()), kMemTransform)),
                       {}};
    for (int32_t parent : parents)
        made.slots.push_back(AppendTransform(*made.hierarchy, parent == -1 ? -1 : made.slots[parent]));
    return made;
}

TestHierarchy TransformTest::MakeFlat(uint32_t children, uint32_t capacity)
{
    TestHierarchy made{
        Adopt(TransformInternal::CreateTransformHierarchy(capacity != 0 ? capacity : children + 1, kMemTransform)), {}};
    made.slots.push_back(AppendAfter(*made.hierarchy, -1, 0));
    for (uint32_t i = 0; i < children; ++i)
        made.slots.push_back(AppendAfter(*made.hierarchy, 0, made.slots.back()));
    return made;
}

TransformHierarchy* TransformTest::Adopt(TransformHierarchy* hierarchy)
{
    m_Hierarchies.push_back(hierarchy);
    return hierarchy;
}

void TransformTest::Destroy(TransformHierarchy* hierarchy)
{
    std::erase(m_Hierarchies, hierarchy);
    TransformInternal::DestroyTransformHierarchy(hierarchy);
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "component " << i;
}

void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    const float sign = Dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

std::vector<Transform*> TransformsInChainOrder(const TransformHierarchy& hierarchy)
{
    std::vector<Transform*> transforms;
    for (int32_t slot : ChainInUse(hierarchy))
        transforms.push_back(hierarchy.transforms[slot]);
    return transforms;
}

std::vector<std::string> TransformNames(const std::vector<Transform*>& transforms)
{
    std::vector<std::string> names;
    for (const Transform* transform : transforms)
        names.push_back(transform != nullptr ? transform->GetName() : "(none)");
    return names;
}

std::vector<std::string> ChildNames(Transform& transform)
{
    return TransformNames(std::vector<Transform*>(transform.begin(), transform.end()));
}

void TransformComponentTest::SetUp()
{
    CoreClassesTest::SetUp();
    BootConfig::GetGlobalConfig().Set("job-worker-count", "2");
    JobSystem::CreateJobSystem();
}

void TransformComponentTest::TearDown()
{
    JobSystem::ShutdownJobThreads();
    CoreClassesTest::TearDown();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
}

void TransformComponentTest::RegisterTestClasses()
{
    RegisterOxlenClass<TransformMessageListener>("Test");
    RegisterOxlenClass<TransformTestReplacement>("Test");
    RegisterOxlenClass<TransformTestAbstractComponent>("Test");
    RegisterOxlenClass<TransformTestRenderer>("Test");
}

void TransformComponentTest::AttachTransform(GameObject& gameObject, Transform& transform, Transform* parent)
{
    transform.Reset();
    gameObject.AddFirstTransformComponentInternal(&transform);
    if (parent != nullptr)
    {
        EXPECT_TRUE(transform.SetParent(parent, kSetParentKeepLocal));
    }
}

TransformChangeSystemHandle TransformComponentTest::RegisterTransformSystem(TransformChangeDispatch::InterestType interest)
{
    return ChangeDispatch().RegisterPermanentInterestSystem("test system", TypeOf<Transform>(), interest);
}

void TransformComponentTest::RecordHierarchyNotices()
{
    typedef TransformHierarchyChangeDispatch Dispatch;
    const struct
    {
        Dispatch::InterestType kind;
        Dispatch::Callback* callback;
    } recorders[] = {
        {Dispatch::kHierarchyInterestTransformAccess, &RecordHierarchyNotice<Dispatch::kHierarchyInterestTransformAccess>},
        {Dispatch::kHierarchyInterestChildHierarchy, &RecordHierarchyNotice<Dispatch::kHierarchyInterestChildHierarchy>},
        {Dispatch::kHierarchyInterestParentHierarchy,
         &RecordHierarchyNotice<Dispatch::kHierarchyInterestParentHierarchy>},
        {Dispatch::kHierarchyInterestDestruction, &RecordHierarchyNotice<Dispatch::kHierarchyInterestDestruction>},
        {Dispatch::kHierarchyInterestReplacement, &RecordHierarchyNotice<Dispatch::kHierarchyInterestReplacement>},
        {Dispatch::kHierarchyInterestHierarchyClear, &RecordHierarchyNotice<Dispatch::kHierarchyInterestHierarchyClear>},
    };
    s_HierarchyNotices.clear();
    for (const auto& recorder : recorders)
        HierarchyDispatch().RegisterPermanentInterestSystem("recorder", TypeOf<Transform>(), recorder.kind,
                                                            recorder.callback);
}

std::vector<std::vector<std::string>> TransformComponentTest::TakeNotices(
    TransformHierarchyChangeDispatch::InterestType kind)
{
    std::vector<std::vector<std::string>> taken;
    for (auto it = s_HierarchyNotices.begin(); it != s_HierarchyNotices.end();)
    {
        if (it->kind == kind)
        {
            taken.push_back(it->transforms);
            it = s_HierarchyNotices.erase(it);
        }
        else
            ++it;
    }
    return taken;
}

uint64_t TransformComponentTest::Changed(const Transform& transform)
{
    const TransformAccess access = transform.GetTransformAccess();
    return access.hierarchy->systemChanged[access.index];
}
} // namespace transformtest
