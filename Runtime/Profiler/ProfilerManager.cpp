#include "Runtime/Profiler/ProfilerManager.h"

#include <new>

#include "External/platkit/Platkit_Timer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/FileCounters.h"

namespace profiling
{
namespace detail
{
constinit std::atomic<ProfilerManager*> g_ProfilerManager{nullptr};
} // namespace detail

constinit std::atomic<ProfilerManager::FlowEventCallback*> g_FlowEventCallback{nullptr};

namespace
{
constexpr size_t kRecordBlockSize = 131072;
constexpr size_t kMaxCounterValueSize = sizeof(uint64_t);
} // namespace

uint32_t ProfilerManager::MarkerFullNameHash::operator()(const MarkerFullName& key) const
{
    const uint32_t h = core::hash<core::string_ref>()(key.name);
    const uint32_t c = core::hash<unsigned int>()(key.category);
    return h ^ (c + 0x9E3779B9u + (h << 6) + (h >> 2));
}

void ProfilerManager::Initialize()
{
    if (GetProfilerManagerPtr() != nullptr)
        return;

    // The registry is its own allocation root: its records are charged to it.
    void* block = OXLEN_MALLOC_ALIGNED(kMemProfiler, sizeof(ProfilerManager), 64);
    const AllocationRootWithSalt root =
        assign_allocation_root(block, sizeof(ProfilerManager), kMemProfiler, "Profiling", "ProfilerManager");
    const MemLabelId label(kMemProfilerId, root);
    const bool pushed = push_allocation_root(label, true);
    ProfilerManager* manager = new (block) ProfilerManager(label);
    if (pushed)
        pop_allocation_root();

    s_Generation.fetch_add(1, std::memory_order_acq_rel);
    detail::g_ProfilerManager.store(manager, std::memory_order_release);
    manager->RegisterBuiltinCategories();
    manager->RegisterStaticMarkers();
}

void ProfilerManager::Shutdown()
{
    ProfilerManager* manager = detail::g_ProfilerManager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager == nullptr)
        return;
    manager->~ProfilerManager();
    OXLEN_FREE(kMemProfiler, manager);
}

ProfilerManager::ProfilerManager(const MemLabelId& label)
    : m_CategoriesByName(label), m_CategoriesById(label), m_MarkersByFullName(label), m_Markers(label),
      m_CounterValues(label), m_FlushOnEndOfFrameCounters(label), m_RecordAllocator(kRecordBlockSize, label),
      m_NewCategoryCallbacks(label), m_NewMarkerCallbacks(label), m_NewFrameCallbacks(label), m_Recorders(label),
      m_DisposedRecorders(label), m_MemLabel(label)
{
    CallbackArray& domainUnload = GlobalCallbacks::Get().domainUnloadComplete;
    if (!domainUnload.IsRegistered(&ProfilerManager::DomainUnloadComplete))
        domainUnload.Register(&ProfilerManager::DomainUnloadComplete);
}

ProfilerManager::~ProfilerManager()
{
    CleanupDisposedRecorders();
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (ProfilerRecorder* recorder : m_Recorders)
            DestroyRecorder(recorder);
        m_Recorders.clear();
    }
    m_MarkersByFullName.clear();
    m_CategoriesByName.clear();
    m_CategoriesById.clear();
    m_CounterValues.clear();
    m_RecordAllocator.Purge();
}

void ProfilerManager::RegisterBuiltinCategories()
{
    dynamic_array<Category*> builtins(kMemTempAlloc);
    Category::GetBuiltinCategories(builtins);
    AutoWriteLockT<ReadWriteLock> lock(m_CategoryLock);
    for (Category* category : builtins)
    {
        m_CategoriesByName.insert(core::string_ref(category->name), category);
        m_CategoriesById.push_back(category);
        ++m_LastCategoryId;
    }
}

void ProfilerManager::RegisterStaticMarkers()
{
    AutoWriteLockT<ReadWriteLock> lock(m_MarkerLock);
    for (Marker* marker = Marker::GetStaticMarkerListHead(); marker != nullptr;
         marker = static_cast<Marker*>(marker->link))
    {
        auto inserted = m_MarkersByFullName.insert(MarkerFullName{marker->name, marker->categoryId}, marker);
        if (inserted.second)
            marker->id = ++m_LastMarkerId;
        else if (inserted.first->second == marker)
            continue; // constructed meanwhile and already registered by its constructor
        else
            marker->id = inserted.first->second->id;
        m_Markers.push_back(marker);
    }
}

Category* ProfilerManager::GetCategory(uint32_t id)
{
    AutoReadLockT<ReadWriteLock> lock(m_CategoryLock);
    return id < m_CategoriesById.size() ? m_CategoriesById[id] : nullptr;
}

Category* ProfilerManager::GetCategory(core::string_ref name)
{
    AutoReadLockT<ReadWriteLock> lock(m_CategoryLock);
    auto found = m_CategoriesByName.find(name);
    return found != m_CategoriesByName.end() ? found->second : nullptr;
}

Category* ProfilerManager::GetOrCreateCategory(core::string_ref name, CategoryColor color, uint16_t flags)
{
    if (Category* existing = GetCategory(name))
    {
        // A tool asked for this name before the program defined it: the definition adopts it.
        const uint16_t current = existing->flags.load(std::memory_order_relaxed);
        if (current & Category::kPlaceholder)
        {
            existing->color = color;
            existing->flags.store(uint16_t((current | flags) & ~Category::kPlaceholder), std::memory_order_relaxed);
        }
        return existing;
    }

    // Checked before the record is allocated too: records are freed only at shutdown, so requests
    // past the limit (a tool may name any number of categories) must not allocate.
    bool full;
    {
        AutoReadLockT<ReadWriteLock> lock(m_CategoryLock);
        full = !HasFreeCategoryId();
    }
    if (full)
    {
        ReportNoFreeCategoryId(name);
        return nullptr;
    }

    Category* created = Category::Allocate(m_AllocationMutex, m_RecordAllocator, 0, name, color, flags);
    Mutex::AutoLock listenersLock(m_NewCategoryCallbacks.GetMutex());
    Category* result = nullptr;
    {
        AutoWriteLockT<ReadWriteLock> lock(m_CategoryLock);
        auto found = m_CategoriesByName.find(core::string_ref(created->name));
        // Otherwise another thread created it, or took the last id, meanwhile; the new record stays
        // unused.
        if (found != m_CategoriesByName.end())
            result = found->second;
        else if (HasFreeCategoryId())
        {
            m_CategoriesByName.insert(core::string_ref(created->name), created);
            created->id = uint16_t(++m_LastCategoryId);
            m_CategoriesById.push_back(created);
            result = created;
        }
    }
    if (result == created)
        m_NewCategoryCallbacks.Invoke(static_cast<const Category*>(created));
    else if (result == nullptr)
        ReportNoFreeCategoryId(name);
    return result;
}

bool ProfilerManager::HasFreeCategoryId() const
{
    // Ids are 16 bits and the highest stands for any category. The count starts at all bits set.
    return uint32_t(m_LastCategoryId + 1) < kProfilerCategoryAny;
}

void ProfilerManager::ReportNoFreeCategoryId(core::string_ref name)
{
    const int shown = name.size() < 64 ? int(name.size()) : 64;
    ErrorStringMsg("Profiler: the category '%.*s' was not created: all %d category ids are in use.", shown, name.data(),
                   int(kProfilerCategoryAny));
}

void ProfilerManager::GetAllCategories(dynamic_array<Category*>& out)
{
    out.clear();
    AutoReadLockT<ReadWriteLock> lock(m_CategoryLock);
    out.reserve(m_CategoriesById.size());
    for (size_t i = 0; i < m_CategoriesById.size(); ++i)
        out.push_back(m_CategoriesById[i]);
}

Marker* ProfilerManager::RegisterMarker(Marker* marker)
{
    Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
    Marker* result;
    {
        AutoWriteLockT<ReadWriteLock> lock(m_MarkerLock);
        auto inserted = m_MarkersByFullName.insert(MarkerFullName{marker->name, marker->categoryId}, marker);
        result = inserted.first->second;
        if (inserted.second)
        {
            marker->id = ++m_LastMarkerId;
            m_Markers.push_back(marker);
        }
        else
        {
            marker->id = result->id;
        }
    }
    if (result == marker && !marker->HasAnyFlag(Marker::kPrecreated))
        m_NewMarkerCallbacks.Invoke(static_cast<const Marker*>(marker));
    return result;
}

Marker* ProfilerManager::GetMarker(core::string_ref name)
{
    AutoReadLockT<ReadWriteLock> lock(m_MarkerLock);
    for (size_t i = 0; i < m_Markers.size(); ++i)
    {
        if (core::string_ref(m_Markers[i]->name) == name)
            return m_Markers[i];
    }
    return nullptr;
}

Marker* ProfilerManager::GetMarker(uint16_t category, core::string_ref name)
{
    if (category == kProfilerCategoryAny)
        return GetMarker(name);
    AutoReadLockT<ReadWriteLock> lock(m_MarkerLock);
    auto found = m_MarkersByFullName.find(MarkerFullName{name, category});
    return found != m_MarkersByFullName.end() ? found->second : nullptr;
}

Marker* ProfilerManager::CreateMarker(uint16_t category, core::string_ref name, uint16_t flags)
{
    return RegisterMarker(Marker::AllocateMarker(m_AllocationMutex, m_RecordAllocator, 0, category, name, flags));
}

Marker* ProfilerManager::GetOrCreateMarker(uint16_t category, core::string_ref name, uint16_t flags)
{
    Marker* found = GetMarker(category, name);
    if (found == nullptr)
        found = GetMarker(name); // a marker precreated by name, whatever its category
    if (found == nullptr)
        return CreateMarker(category, name, flags);
    if (flags & Marker::kPrecreated)
        return found;

    if (found->HasAnyFlag(Marker::kPrecreated))
    {
        Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
        if (found->HasAnyFlag(Marker::kPrecreated))
        {
            // The flags last: whoever sees the marker defined sees its category.
            found->categoryId = category;
            found->flags.store(flags, std::memory_order_release);
            m_NewMarkerCallbacks.Invoke(static_cast<const Marker*>(found));
            return found;
        }
    }

    if (found->categoryId != category)
        return CreateMarker(category, name, flags);

    // Only the GPU bit changes, in one atomic step: other threads read the flags meanwhile.
    if (flags & Marker::kSampleGpu)
        found->flags.fetch_or(Marker::kSampleGpu, std::memory_order_relaxed);
    else
        found->flags.fetch_and(uint16_t(~Marker::kSampleGpu), std::memory_order_relaxed);
    return found;
}

void ProfilerManager::SetMarkerMetadataParam(Marker* marker, int index, core::string_ref name, uint8_t type,
                                             uint8_t unit)
{
    Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
    Marker::MetadataDesc* desc =
        Marker::AllocateMarkerMetadataDesc(m_AllocationMutex, m_RecordAllocator, name, type, unit);
    Marker::MetadataDesc** slot = &marker->metadata;
    for (int i = 0; i < index; ++i)
    {
        if (*slot == nullptr)
            *slot = Marker::AllocateMarkerMetadataDesc(m_AllocationMutex, m_RecordAllocator, "", 0, 0);
        slot = &(*slot)->next;
    }
    // The new description ends the list: those that followed position `index` are dropped.
    *slot = desc;
    m_NewMarkerCallbacks.Invoke(static_cast<const Marker*>(marker));
}

void ProfilerManager::GetMarkers(dynamic_array<Marker*>& out)
{
    out.clear();
    AutoReadLockT<ReadWriteLock> lock(m_MarkerLock);
    out.reserve(m_Markers.size());
    for (size_t i = 0; i < m_Markers.size(); ++i)
    {
        if (!m_Markers[i]->HasAnyFlag(Marker::kPrecreated))
            out.push_back(m_Markers[i]);
    }
}

Marker* ProfilerManager::NewMarkerWithCounterMetadata(uint16_t category, core::string_ref name, uint16_t flags,
                                                      uint8_t dataType, uint8_t unit)
{
    Marker* marker = Marker::AllocateMarker(m_AllocationMutex, m_RecordAllocator, 0, category, name, flags);
    marker->metadata = Marker::AllocateMarkerMetadataDesc(m_AllocationMutex, m_RecordAllocator, "", dataType, unit);
    return marker;
}

Marker* ProfilerManager::GetOrCreateCounter(uint16_t category, core::string_ref name, uint16_t flags, uint8_t dataType,
                                            uint8_t unit)
{
    Marker* found = GetMarker(category, name);
    if (found != nullptr)
    {
        if (flags & Marker::kPrecreated)
            return found;
        if (found->HasAnyFlag(Marker::kPrecreated))
        {
            Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
            if (found->HasAnyFlag(Marker::kPrecreated))
            {
                found->categoryId = category;
                found->metadata =
                    Marker::AllocateMarkerMetadataDesc(m_AllocationMutex, m_RecordAllocator, "", dataType, unit);
                found->flags.store(flags, std::memory_order_release);
                m_NewMarkerCallbacks.Invoke(static_cast<const Marker*>(found));
                return found;
            }
        }
        if (found->HasAnyFlag(Marker::kCounter) && found->categoryId == category)
            return found;
    }
    // An existing non-counter marker of that name and category wins the registration.
    return RegisterMarker(NewMarkerWithCounterMetadata(category, name, flags, dataType, unit));
}

bool ProfilerManager::OwnsRecord(const void* record)
{
    Mutex::AutoLock lock(m_AllocationMutex);
    return m_RecordAllocator.Contains(record);
}

ProfilerManager::CounterValueData* ProfilerManager::FindCounterData(Marker* marker, bool registryBuilt)
{
    if (registryBuilt)
        return static_cast<CounterValueData*>(marker->link);
    for (size_t i = 0; i < m_CounterValues.size(); ++i)
    {
        if (m_CounterValues[i].marker == marker)
            return &m_CounterValues[i];
    }
    return nullptr;
}

ProfilerManager::CounterValueData* ProfilerManager::CreateCounterData(Marker** outMarker, uint64_t initialValue,
                                                                      uint16_t category, core::string_ref name,
                                                                      uint16_t markerFlags, uint8_t dataType,
                                                                      uint8_t unit, size_t valueSize,
                                                                      uint16_t counterFlags, CounterCallback activate,
                                                                      CounterCallback deactivate, void* userData)
{
    if (valueSize > kMaxCounterValueSize)
    {
        ErrorStringMsg("Profiler counter '%.*s' asks for a %zu-byte value; counter values hold at most 8 bytes.",
                       int(name.size()), name.data(), valueSize);
        valueSize = kMaxCounterValueSize;
    }

    Marker* marker = GetOrCreateCounter(category, name, uint16_t(markerFlags | Marker::kCounter), dataType, unit);
    if (outMarker != nullptr)
        *outMarker = marker;

    // Only a marker this registry built may carry its record in the link field: a static
    // marker's link is the static-marker list.
    const bool registryBuilt = OwnsRecord(marker);
    CounterValueData* record;
    bool created = false;
    {
        Mutex::AutoLock lock(m_CounterMutex);
        record = FindCounterData(marker, registryBuilt);
        if (record == nullptr)
        {
            record = &m_CounterValues.emplace_back();
            record->value = initialValue;
            record->activate = activate;
            record->deactivate = deactivate;
            record->marker = marker;
            record->counterFlags = counterFlags;
            record->dataType = dataType;
            record->valueSize = uint8_t(valueSize);
            record->userData = userData;
            if (registryBuilt)
                marker->link = record;
            if (counterFlags & Counter::kFlushOnEndOfFrame)
                m_FlushOnEndOfFrameCounters.push_back(int32_t(m_CounterValues.size() - 1));
            created = true;
        }
    }
    // Listeners attached before the counter existed are served from now on.
    if (created && activate != nullptr && marker->GetCallbackRelaxed() != nullptr)
        activate(userData);
    return record;
}

void ProfilerManager::FlushCounters()
{
    {
        Mutex::AutoLock lock(m_CounterMutex);
        if (!m_FlushOnEndOfFrameCounters.empty())
        {
            const int32_t count = int32_t(m_FlushOnEndOfFrameCounters.size());
            const ProfilerMarkerData countValue = {kOxlenProfilerMarkerDataTypeInt32, {}, sizeof(count), &count};
            profiler_emit(&g_FlushCountersWithFlushOnEndOfFrameMarker, kOxlenProfilerMarkerEventTypeBegin, 1,
                          &countValue);
            for (int32_t index : m_FlushOnEndOfFrameCounters)
                Counter::FlushCounter(&m_CounterValues[index]);
            profiler_end(&g_FlushCountersWithFlushOnEndOfFrameMarker);
        }
    }
    {
        // After the per-frame counts above were published: the file counters zero some of them.
        ProfilerMarkerScope sample(g_FlushFileIOCountersMarker);
        FileCounters::Flush();
    }
    ProfilerMarkerScope sample(g_FlushMemoryCountersMarker);
    if (MemoryProfilerStats* stats = GetMemoryProfilerStats())
        stats->Flush();
}

ProfilerManager::CounterValueData* ProfilerManager::GetCounterData(Marker* marker)
{
    const bool registryBuilt = OwnsRecord(marker);
    Mutex::AutoLock lock(m_CounterMutex);
    return FindCounterData(marker, registryBuilt);
}

ProfilerRecorder* ProfilerManager::GetOrCreateProfilerRecorder(Marker* marker, uint32_t capacity, uint32_t mode)
{
    Mutex::AutoLock lock(m_RecorderMutex);
    if (mode & ProfilerRecorder::kShareable)
    {
        const auto matches = [&](const ProfilerRecorder* recorder)
        {
            return recorder->GetCapacity() == capacity && (recorder->GetMode() & ProfilerRecorder::kSharingModeMask) ==
                                                              (mode & ProfilerRecorder::kSharingModeMask);
        };
        ProfilerRecorder* found = nullptr;
        if (marker != nullptr)
        {
            for (Marker::Callback* node = marker->GetCallbackRelaxed(); node != nullptr && found == nullptr;
                 node = node->next.load(std::memory_order_acquire))
            {
                if (node->function == &ProfilerRecorder::SampleCallback &&
                    matches(static_cast<ProfilerRecorder*>(node->userData)))
                    found = static_cast<ProfilerRecorder*>(node->userData);
            }
        }
        for (size_t i = 0; i < m_Recorders.size() && found == nullptr; ++i)
        {
            if (m_Recorders[i]->GetMarker() == marker && matches(m_Recorders[i]))
                found = m_Recorders[i];
        }
        if (found != nullptr)
        {
            ++found->m_RefCount;
            return found;
        }
    }
    ProfilerRecorder* recorder =
        OXLEN_NEW_ALIGNED(ProfilerRecorder, m_MemLabel, 64)(m_MemLabel, marker, capacity, mode);
    m_Recorders.push_back(recorder);
    return recorder;
}

void ProfilerManager::DisposeProfilerRecorder(ProfilerRecorder* recorder)
{
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        if (--recorder->m_RefCount != 0)
            return;
        recorder->Stop();
        bool listed = false;
        for (size_t i = 0; i < m_Recorders.size(); ++i)
        {
            if (m_Recorders[i] == recorder)
            {
                m_Recorders.erase_swap_back(m_Recorders.begin() + i);
                listed = true;
                break;
            }
        }
        if (!listed)
            return;
    }
    Mutex::AutoLock lock(m_DisposedRecorderMutex);
    m_DisposedRecorders.push_back(recorder);
}

void ProfilerManager::AttachProfilerRecorder(ProfilerRecorder* recorder)
{
    if (recorder->GetCapacity() == 0)
        return;
    Marker* marker = recorder->GetMarker();
    AutoWriteLockT<ReadWriteSpinLock> lock(m_MarkerCallbackLock);
    if (marker->GetCallbackRelaxed() == nullptr && marker->HasAnyFlag(Marker::kCounter))
    {
        const CounterValueData* record = GetCounterData(marker);
        if (record != nullptr && record->activate != nullptr)
            record->activate(record->userData);
    }
    std::atomic<Marker::Callback*>& head = recorder->IsGpu() ? marker->gpuCallbacks : marker->callbacks;
    Marker::Callback* node = recorder->GetCallbackNode();
    node->next.store(head.load(std::memory_order_relaxed), std::memory_order_relaxed);
    head.store(node, std::memory_order_release);
}

void ProfilerManager::DetachProfilerRecorder(ProfilerRecorder* recorder)
{
    if (recorder->GetCapacity() == 0)
        return;
    Marker* marker = recorder->GetMarker();
    AutoWriteLockT<ReadWriteSpinLock> lock(m_MarkerCallbackLock);
    Marker::Callback* node = recorder->GetCallbackNode();
    std::atomic<Marker::Callback*>* link = recorder->IsGpu() ? &marker->gpuCallbacks : &marker->callbacks;
    for (Marker::Callback* current = link->load(std::memory_order_relaxed); current != nullptr;
         current = link->load(std::memory_order_relaxed))
    {
        if (current == node)
        {
            // The node keeps its successor: a walk standing on it still reaches the rest.
            link->store(node->next.load(std::memory_order_relaxed), std::memory_order_release);
            break;
        }
        link = &current->next;
    }
    if (marker->GetCallbackRelaxed() == nullptr && marker->HasAnyFlag(Marker::kCounter))
    {
        const CounterValueData* record = GetCounterData(marker);
        if (record != nullptr && record->deactivate != nullptr)
            record->deactivate(record->userData);
    }
}

void ProfilerManager::StartNewFrame()
{
    SendBeginFrameToRecorders(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks(), false, false);
    CleanupDisposedRecorders();
    Mutex::AutoLock listenersLock(m_NewFrameCallbacks.GetMutex());
    m_NewFrameCallbacks.Invoke();
}

void ProfilerManager::StartNewRenderFrame()
{
    SendBeginFrameToRecorders(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks(), true, false);
}

void ProfilerManager::StartNewGPUFrame(uint64_t gpuTimestamp)
{
    SendBeginFrameToRecorders(gpuTimestamp, true, true);
}

void ProfilerManager::SendBeginFrameToRecorders(uint64_t time, bool renderFrame, bool gpu)
{
    Mutex::AutoLock lock(m_RecorderMutex);
    for (ProfilerRecorder* recorder : m_Recorders)
    {
        const Marker* marker = recorder->GetMarker();
        if (!recorder->IsSumming() || !recorder->IsRunning() || marker == nullptr)
            continue;
        if (marker->HasAnyFlag(Marker::kSampleGpu) == renderFrame && recorder->IsGpu() == gpu)
            recorder->NewFrame(time);
    }
}

void ProfilerManager::CleanupDisposedRecorders()
{
    Mutex::AutoLock lock(m_DisposedRecorderMutex);
    for (ProfilerRecorder* recorder : m_DisposedRecorders)
        DestroyRecorder(recorder);
    m_DisposedRecorders.clear();
}

void ProfilerManager::DestroyRecorder(ProfilerRecorder* recorder)
{
    if (recorder->IsRunning() && recorder->GetMarker() != nullptr)
        DetachProfilerRecorder(recorder);
    OXLEN_DELETE(recorder, m_MemLabel);
}

void ProfilerManager::OnDomainUnload()
{
    dynamic_array<ProfilerRecorder*> released(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (size_t i = 0; i < m_Recorders.size();)
        {
            ProfilerRecorder* recorder = m_Recorders[i];
            if (recorder->GetMode() & ProfilerRecorder::kKeepAliveDuringDomainUnload)
            {
                ++i;
                continue;
            }
            recorder->Stop();
            released.push_back(recorder);
            m_Recorders.erase_swap_back(m_Recorders.begin() + i);
        }
    }
    Mutex::AutoLock lock(m_DisposedRecorderMutex);
    for (ProfilerRecorder* recorder : released)
        m_DisposedRecorders.push_back(recorder);
}

void ProfilerManager::DomainUnloadComplete()
{
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (manager == nullptr)
        return;
    Marker* marker = manager->GetOrCreateMarker(kProfilerCategoryPlayerLoop, "Profiler.CleanupAfterDomainUnload", 0);
    ProfilerMarkerScope sample(*marker);
    manager->OnDomainUnload();
}

void ProfilerManager::RegisterNewCategoryCallback(NewCategoryCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewCategoryCallbacks.GetMutex());
    m_NewCategoryCallbacks.Add(callback, userData);
    // Nothing can be created meanwhile: creation waits for the listener mutex.
    dynamic_array<Category*> existing(kMemTempAlloc);
    GetAllCategories(existing);
    for (Category* category : existing)
        callback(category, userData);
}

void ProfilerManager::UnregisterNewCategoryCallback(NewCategoryCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewCategoryCallbacks.GetMutex());
    m_NewCategoryCallbacks.Remove(callback, userData);
}

void ProfilerManager::RegisterNewMarkerCallback(NewMarkerCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
    m_NewMarkerCallbacks.Add(callback, userData);
    // Every registered marker, precreated and duplicate static markers included.
    dynamic_array<Marker*> existing(kMemTempAlloc);
    {
        AutoReadLockT<ReadWriteLock> lock(m_MarkerLock);
        existing.reserve(m_Markers.size());
        for (size_t i = 0; i < m_Markers.size(); ++i)
            existing.push_back(m_Markers[i]);
    }
    for (Marker* marker : existing)
        callback(marker, userData);
}

void ProfilerManager::UnregisterNewMarkerCallback(NewMarkerCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
    m_NewMarkerCallbacks.Remove(callback, userData);
}

bool ProfilerManager::HasNewMarkerCallbacks()
{
    Mutex::AutoLock listenersLock(m_NewMarkerCallbacks.GetMutex());
    return !m_NewMarkerCallbacks.IsEmpty();
}

void ProfilerManager::RegisterNewFrameCallback(NewFrameCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewFrameCallbacks.GetMutex());
    m_NewFrameCallbacks.Add(callback, userData);
}

void ProfilerManager::UnregisterNewFrameCallback(NewFrameCallback callback, void* userData)
{
    Mutex::AutoLock listenersLock(m_NewFrameCallbacks.GetMutex());
    m_NewFrameCallbacks.Remove(callback, userData);
}

void ProfilerManager::RegisterMarkerCallback(Marker::Callback* node, Marker* marker)
{
    AutoWriteLockT<ReadWriteSpinLock> lock(m_MarkerCallbackLock);
    node->next.store(marker->callbacks.load(std::memory_order_relaxed), std::memory_order_relaxed);
    marker->callbacks.store(node, std::memory_order_release);
}

void ProfilerManager::UnregisterMarkerCallback(Marker::Callback* node, Marker* marker)
{
    AutoWriteLockT<ReadWriteSpinLock> lock(m_MarkerCallbackLock);
    std::atomic<Marker::Callback*>* link = &marker->callbacks;
    for (Marker::Callback* current = link->load(std::memory_order_relaxed); current != nullptr;
         current = link->load(std::memory_order_relaxed))
    {
        if (current == node)
        {
            // The node keeps its successor: a walk standing on it still reaches the rest.
            link->store(node->next.load(std::memory_order_relaxed), std::memory_order_release);
            return;
        }
        link = &current->next;
    }
}

void ProfilerManager::RegisterFlowCallback(FlowEventCallback* node)
{
    Mutex::AutoLock lock(m_FlowCallbackMutex);
    node->next.store(g_FlowEventCallback.load(std::memory_order_relaxed), std::memory_order_relaxed);
    g_FlowEventCallback.store(node, std::memory_order_release);
}

void ProfilerManager::UnregisterFlowCallback(FlowEventCallback* node)
{
    Mutex::AutoLock lock(m_FlowCallbackMutex);
    std::atomic<FlowEventCallback*>* link = &g_FlowEventCallback;
    for (FlowEventCallback* current = link->load(std::memory_order_relaxed); current != nullptr;
         current = link->load(std::memory_order_relaxed))
    {
        if (current == node)
        {
            link->store(node->next.load(std::memory_order_relaxed), std::memory_order_release);
            return;
        }
        link = &current->next;
    }
}
} // namespace profiling
