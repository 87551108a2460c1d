#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
constexpr size_t kInitialRingCapacity = 1024;
constexpr size_t kMaximumRingCapacity = 4294967295u;

constexpr const char* kTimeSlicableAssetTypes[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};
constexpr const char* kTimeSlicableSceneAssetTypes[] = {"Material", "Sprite"};

// Classes the build lacks have no objects to match.
template <size_t Count>
bool IsDerivedFromAny(const Oxlen::Type* type, const char* const (&names)[Count])
{
    for (const char* name : names)
    {
        const Oxlen::Type* base = Oxlen::Type::FindTypeByName(name);
        if (base != nullptr && type->IsDerivedFrom(base))
            return true;
    }
    return false;
}
} // namespace

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
    : m_SyncCommands(OXLEN_NEW(dynamic_ringbuffer<SyncCommand>,
                               kMemSerialization)(kInitialRingCapacity, kMaximumRingCapacity, kMemSerialization))
{
}

TimeSliceAwakeFromLoadQueue::~TimeSliceAwakeFromLoadQueue()
{
    Clear();
}

void TimeSliceAwakeFromLoadQueue::AddSyncInstanceID(int32_t instanceID)
{
    // The ring's maximum is beyond any load: a refusal means the queue was cleared already.
    if (m_SyncCommands == nullptr || !m_SyncCommands->push_back(SyncCommand{instanceID}))
        ErrorStringMsg("The time-sliced awake queue cannot take the object %d; it awakes with the rest of its load.",
                       instanceID);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs)
{
    if (m_SyncCommands == nullptr)
        return true;
    const uint64_t start = LoadingClock::Now();
    PersistentManager& manager = GetPersistentManager();
    while (LoadingClock::ElapsedMilliseconds(start) < uint64_t(unsigned(budgetMs)))
    {
        const SyncCommand* command = m_SyncCommands->front_ptr();
        if (command == nullptr)
            break;
        if (!manager.TryLockIntegrationMutex())
            return false;
        const int32_t instanceID = command->instanceID;
        m_SyncCommands->pop_range(1);
        manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
    }
    return m_SyncCommands->empty();
}

void TimeSliceAwakeFromLoadQueue::Clear()
{
    OXLEN_DELETE(m_SyncCommands, kMemSerialization);
}

bool IsTimeSlicableAssetAndHasNoDependencies(const Oxlen::Type* type)
{
    return type != nullptr && IsDerivedFromAny(type, kTimeSlicableAssetTypes);
}

bool IsTimeslicableSceneAsset(const Oxlen::Type* type)
{
    return type != nullptr &&
           (IsDerivedFromAny(type, kTimeSlicableSceneAssetTypes) || IsDerivedFromAny(type, kTimeSlicableAssetTypes));
}

void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* queue)
{
    if (IsTimeSlicableAssetAndHasNoDependencies(object.GetType()))
        static_cast<TimeSliceAwakeFromLoadQueue*>(queue)->AddSyncInstanceID(object.GetInstanceID());
}
