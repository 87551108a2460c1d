#pragma once
// The profiler registry: categories, markers and counters, each with a dense numeric id. It owns
// the records it creates, assigns ids to the static markers, answers lookups by id and name from
// any thread, tells listeners about every new category and marker, and guards the marker
// event-callback lists and the flow-event listener list.
//
// Lock order, outermost first: new-category or new-marker listener mutex, then the category or
// marker lock; the allocation mutex only around one block allocation; the counter mutex last.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerCallbackHolder.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/RecordAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBlockArray.h"

namespace profiling
{
class ProfilerManager;
class ProfilerRecorder;

namespace detail
{
extern std::atomic<ProfilerManager*> g_ProfilerManager;
} // namespace detail

// The registry, or null before start-up and after shutdown.
inline ProfilerManager* GetProfilerManagerPtr()
{
    return detail::g_ProfilerManager.load(std::memory_order_acquire);
}

class ProfilerManager
{
public:
    // A marker's key: its own name and its category.
    struct MarkerFullName
    {
        core::string_ref name;
        uint16_t category;

        bool operator==(const MarkerFullName& other) const { return category == other.category && name == other.name; }
    };

    struct MarkerFullNameHash
    {
        uint32_t operator()(const MarkerFullName& key) const;
    };

    typedef void (*CounterCallback)(void* userData);
    // Writes a property counter's value into the 8-byte slot.
    typedef void (*CounterPropertyGetter)(void* value);

    // A counter's value and what its owner registered with it. The record's address is the
    // counter handle and, the value coming first, the address of the value.
    struct CounterValueData
    {
        union
        {
            uint64_t value;
            CounterPropertyGetter getter; // kProperty counters
        };
        CounterCallback activate;   // when the first listener attaches
        CounterCallback deactivate; // when the last listener detaches
        Marker* marker;
        uint16_t counterFlags; // Counter::Flags
        uint8_t dataType;      // OxlenProfilerMarkerDataType_
        uint8_t valueSize;
        void* userData;
    };

    struct FlowEventCallback
    {
        void (*function)(uint8_t flowEventType, uint32_t flowId, void* userData);
        void* userData;
        std::atomic<FlowEventCallback*> next;
    };

    typedef void (*NewCategoryCallback)(const Category* category, void* userData);
    typedef void (*NewMarkerCallback)(const Marker* marker, void* userData);
    typedef void (*NewFrameCallback)(void* userData);

    // Creates the registry once and registers the built-in categories and the static markers.
    static void Initialize();
    static void Shutdown();
    // Counts the registries made so far: what holds on to markers of the registry made under an
    // older count must drop them (that registry's markers are gone).
    static uint32_t GetGeneration() { return s_Generation.load(std::memory_order_acquire); }

    Category* GetCategory(uint32_t id);
    Category* GetCategory(core::string_ref name);
    // Null, with an error, when every category id is taken (65535 categories, the built-in ones
    // included) and the name is new.
    Category* GetOrCreateCategory(core::string_ref name, CategoryColor color, uint16_t flags);
    void GetAllCategories(dynamic_array<Category*>& out);

    // Returns the marker that stands for the name and category: this one, or an earlier one
    // whose id is then written into this one. The registry does not own a marker passed in.
    Marker* RegisterMarker(Marker* marker);
    Marker* RegisterExternalMarker(Marker* marker) { return RegisterMarker(marker); }

    // The first marker of that name in registration order, in any category.
    Marker* GetMarker(core::string_ref name);
    Marker* GetMarker(uint16_t category, core::string_ref name);
    Marker* GetOrCreateMarker(uint16_t category, core::string_ref name, uint16_t flags);
    Marker* CreateMarker(uint16_t category, core::string_ref name, uint16_t flags);
    void SetMarkerMetadataParam(Marker* marker, int index, core::string_ref name, uint8_t type, uint8_t unit);
    // Every registered marker that is not precreated, in registration order.
    void GetMarkers(dynamic_array<Marker*>& out);

    Marker* GetOrCreateCounter(uint16_t category, core::string_ref name, uint16_t flags, uint8_t dataType,
                               uint8_t unit);
    // The counter's value record, created on first request; `initialValue` is the getter of a
    // property counter. Later requests for the same name and category return the first record.
    CounterValueData* CreateCounterData(Marker** outMarker, uint64_t initialValue, uint16_t category,
                                        core::string_ref name, uint16_t markerFlags, uint8_t dataType, uint8_t unit,
                                        size_t valueSize, uint16_t counterFlags, CounterCallback activate,
                                        CounterCallback deactivate, void* userData);
    // The value record of a counter marker, or null when it has none yet.
    CounterValueData* GetCounterData(Marker* marker);
    // Flushes the counters created with kFlushOnEndOfFrame, once per frame.
    void FlushCounters();

    // Recorders. Creation returns a recorder with one more reference: a shareable request reuses
    // a live recorder of the same marker, capacity and sharing mode bits.
    ProfilerRecorder* GetOrCreateProfilerRecorder(Marker* marker, uint32_t capacity, uint32_t mode);
    // Drops one reference; the last one stops the recorder, which is freed at the next frame start
    // (event dispatch on other threads may still hold its node).
    void DisposeProfilerRecorder(ProfilerRecorder* recorder);
    // Link or unlink the recorder's node on its marker; the first listener of a counter switches it
    // on, the last one off.
    void AttachProfilerRecorder(ProfilerRecorder* recorder);
    void DetachProfilerRecorder(ProfilerRecorder* recorder);
    // Once per main-thread frame: closes the frame of summing recorders, frees the released
    // ones, then calls every frame listener in registration order.
    void StartNewFrame();
    // Frames of the render thread and of the GPU close the recorders of GPU-sampled markers.
    void StartNewRenderFrame();
    void StartNewGPUFrame(uint64_t gpuTimestamp);
    void SendBeginFrameToRecorders(uint64_t time, bool renderFrame, bool gpu);
    // Releases every recorder not kept alive across a managed domain unload.
    void OnDomainUnload();

    // A new listener is first called for everything that already exists.
    void RegisterNewCategoryCallback(NewCategoryCallback callback, void* userData);
    void UnregisterNewCategoryCallback(NewCategoryCallback callback, void* userData);
    void RegisterNewMarkerCallback(NewMarkerCallback callback, void* userData);
    void UnregisterNewMarkerCallback(NewMarkerCallback callback, void* userData);
    // Someone listens for new markers (a capture without a recording profiler).
    bool HasNewMarkerCallbacks();
    void RegisterNewFrameCallback(NewFrameCallback callback, void* userData);
    void UnregisterNewFrameCallback(NewFrameCallback callback, void* userData);

    // Links a caller-owned node at the head of the marker's CPU list, or unlinks it. A node
    // unlinked while another thread samples the marker may still be called once.
    void RegisterMarkerCallback(Marker::Callback* node, Marker* marker);
    void UnregisterMarkerCallback(Marker::Callback* node, Marker* marker);
    void RegisterFlowCallback(FlowEventCallback* node);
    void UnregisterFlowCallback(FlowEventCallback* node);

private:
    static inline std::atomic<uint32_t> s_Generation{0};
    explicit ProfilerManager(const MemLabelId& label);
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    void RegisterBuiltinCategories();
    // The caller holds m_CategoryLock.
    bool HasFreeCategoryId() const;
    static void ReportNoFreeCategoryId(core::string_ref name);
    void RegisterStaticMarkers();
    Marker* NewMarkerWithCounterMetadata(uint16_t category, core::string_ref name, uint16_t flags, uint8_t dataType,
                                         uint8_t unit);
    bool OwnsRecord(const void* record);
    CounterValueData* FindCounterData(Marker* marker, bool registryBuilt);
    void CleanupDisposedRecorders();
    void DestroyRecorder(ProfilerRecorder* recorder);
    static void DomainUnloadComplete();

    uint32_t m_LastCategoryId = 0xFFFFFFFFu;
    ReadWriteLock m_CategoryLock{false};
    core::hash_map<core::string_ref, Category*> m_CategoriesByName;
    dynamic_block_array<Category*, 64> m_CategoriesById;

    uint32_t m_LastMarkerId = 0xFFFFFFFFu;
    ReadWriteLock m_MarkerLock{false};
    core::hash_map<MarkerFullName, Marker*, MarkerFullNameHash> m_MarkersByFullName;
    dynamic_block_array<Marker*, 1024> m_Markers;

    Mutex m_CounterMutex;
    dynamic_block_array<CounterValueData, 64> m_CounterValues;
    dynamic_array<int32_t> m_FlushOnEndOfFrameCounters;

    Mutex m_AllocationMutex;
    RecordAllocator m_RecordAllocator;

    ProfilerCallbackHolder<NewCategoryCallback> m_NewCategoryCallbacks;
    ProfilerCallbackHolder<NewMarkerCallback> m_NewMarkerCallbacks;
    ProfilerCallbackHolder<NewFrameCallback> m_NewFrameCallbacks;

    Mutex m_FlowCallbackMutex;
    ReadWriteSpinLock m_MarkerCallbackLock;

    Mutex m_RecorderMutex;
    dynamic_array<ProfilerRecorder*> m_Recorders;
    Mutex m_DisposedRecorderMutex;
    dynamic_array<ProfilerRecorder*> m_DisposedRecorders;

    MemLabelId m_MemLabel;
};

// The flow-event listeners, most recently registered first.
extern std::atomic<ProfilerManager::FlowEventCallback*> g_FlowEventCallback;
} // namespace profiling
