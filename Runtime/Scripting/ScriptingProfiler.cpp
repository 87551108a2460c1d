#include "Runtime/Scripting/ScriptingProfiler.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/FormatString.h"

namespace profiling
{
namespace
{
BootConfig::Parameter<bool> s_DeepProfilingSupport("profiler-enable-deep-profiling-support", false);

constinit Marker::MetadataDesc s_NewSizeDesc{nullptr, kOxlenProfilerMarkerDataTypeInt64,
                                             kOxlenProfilerMarkerDataUnitBytes, "New size"};
constinit Marker::MetadataDesc s_AllocSizeDesc{nullptr, kOxlenProfilerMarkerDataTypeInt64,
                                               kOxlenProfilerMarkerDataUnitBytes, "Size"};
Marker s_GCCollectMarker(kProfilerCategoryGC, "GC.Collect", 8);
Marker s_GCResizeMarker(kProfilerCategoryGC, "GC.Resize", Marker::kFlagNone, &s_NewSizeDesc);
Marker s_GCAllocMarker(kProfilerCategoryMemory, "GC.Alloc", Marker::kFlagNone, &s_AllocSizeDesc);

// The runtime's collector events that open and close a collection (the world stops and restarts).
constexpr int kCollectionBegin = 6;
constexpr int kCollectionEnd = 9;
constexpr int kAlwaysReportedEvents = kNatrunProfileAllocations | kNatrunProfileCollections | kNatrunProfileThreads;

// Published to the profiler's dispatcher thread, which joins the instance it finds.
std::atomic<ScriptingProfiler*> s_Instance{nullptr};

// With a recording profiler: the calling thread records. Without one: someone listens for markers.
bool IsCurrentThreadProfiled()
{
    if (profiler_is_enabled())
        return profiler_is_separate_thread_active();
    ProfilerManager* manager = GetProfilerManagerPtr();
    return manager != nullptr && manager->HasNewMarkerCallbacks();
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "<Fire>d__3" names the iterator of the coroutine Fire.
std::string_view IteratorMethodName(const char* iteratorClassName)
{
    std::string_view name(iteratorClassName);
    const size_t close = name.find('>');
    if (!name.empty() && name[0] == '<' && close != std::string_view::npos)
        return name.substr(1, close - 1);
    return name;
}

void sample_mono_shutdown(NatrunProfiler*) {}

void gc_collect_event(NatrunProfiler*, int event, int)
{
    if (event == kCollectionBegin)
        profiler_begin(&s_GCCollectMarker);
    else if (event == kCollectionEnd)
        profiler_end(&s_GCCollectMarker);
}

void gc_resize_event(NatrunProfiler*, int64_t newSize)
{
    ProfilerMarkerData value = {kOxlenProfilerMarkerDataTypeInt64, {}, sizeof(newSize), &newSize};
    profiler_emit(&s_GCResizeMarker, kOxlenProfilerMarkerEventTypeSingle, 1, &value);
}

void thread_start(NatrunProfiler*, unsigned long threadId)
{
    if (!profiler_is_available())
        return;
    const core::string name = Format("#%lu", threadId);
    profiler_initialize_thread("Scripting Threads", name.c_str(), nullptr, nullptr);
}

void thread_end(NatrunProfiler*, unsigned long)
{
    profiler_cleanup_thread();
}

// Deep samples only where they can be seen.
Marker* DeepSampler(const NatrunMethod* method)
{
    ScriptingProfiler* instance = s_Instance.load(std::memory_order_acquire);
    if (method == nullptr || instance == nullptr || !instance->IsDeepProfilingEnabled() || !IsCurrentThreadProfiled())
        return nullptr;
    return instance->GetOrCreateSampler(method);
}

void enter_mono_sample(NatrunProfiler*, const NatrunMethod* method)
{
    if (Marker* marker = DeepSampler(method))
        profiler_begin(marker);
}

void leave_mono_sample(NatrunProfiler*, const NatrunMethod* method)
{
    if (Marker* marker = DeepSampler(method))
        profiler_end(marker);
}

void CountGCAllocation(uint32_t size)
{
    MemoryProfilerStats* stats = gMemoryProfilerStats;
    if (stats == nullptr)
        return;
    std::atomic_ref<uint64_t>(stats->GetCounter(MemoryProfilerStats::kGCAllocationInFrameCount)->value)
        .fetch_add(1, std::memory_order_relaxed);
    std::atomic_ref<uint64_t>(stats->GetCounter(MemoryProfilerStats::kGCAllocatedInFrame)->value)
        .fetch_add(size, std::memory_order_relaxed);
}

void sample_allocation(NatrunProfiler*, NatrunObject* object, NatrunClass*)
{
    const bool profiled = IsCurrentThreadProfiled();
    const bool counted = MemoryProfilerStats::s_GCAllocationsRecording.load(std::memory_order_relaxed) != 0;
    const uint32_t size = scripting_object_get_size(ScriptingObjectPtr(object));
    if (!profiled && !HasCallbacks(&s_GCAllocMarker))
    {
        if (counted)
            CountGCAllocation(size);
        return;
    }
    ProfilerMarkerData value = {kOxlenProfilerMarkerDataTypeUInt32, {}, sizeof(size), &size};
    profiler_emit(&s_GCAllocMarker, kOxlenProfilerMarkerEventTypeBegin, 1, &value);
    if (profiled && (g_ProfilerMemoryRecordMode & 1) != 0)
        profiler_add_callstack_to_sample();
    if (profiled || counted)
        CountGCAllocation(size);
    profiler_end(&s_GCAllocMarker);
}

void ScriptingProfilerInitialize()
{
    scripting_profiler_install(nullptr, &sample_mono_shutdown);
    scripting_profiler_install_gc(&gc_collect_event, &gc_resize_event);
    if (!profiler_is_available())
        return;
    scripting_profiler_install_thread(&thread_start, &thread_end);
    scripting_profiler_install_enter_leave(&enter_mono_sample, &leave_mono_sample);
    scripting_profiler_install_allocation(&sample_allocation);
}
} // namespace

void ScriptingProfiler::Initialize()
{
    if (s_Instance.load(std::memory_order_relaxed) == nullptr)
        s_Instance.store(OXLEN_NEW_AUTOLABEL(ScriptingProfiler, kMemProfiler, "Profiling", "ScriptingProfiler"),
                         std::memory_order_release);
}

void ScriptingProfiler::Shutdown()
{
    if (ScriptingProfiler* instance = s_Instance.exchange(nullptr, std::memory_order_acq_rel))
        OXLEN_DELETE(instance, kMemProfiler);
}

ScriptingProfiler::ScriptingProfiler() : m_Samplers(kMemProfiler), m_MethodData(kMemProfiler), m_Listeners(kMemProfiler)
{
    ScriptingProfilerInitialize();
    m_DeepProfiling = s_DeepProfilingSupport[0] || HasARGV("deepprofiling");
}

ScriptingProfiler::~ScriptingProfiler()
{
    // Listeners hold pointers into the method data; they learn that it goes.
    AutoWriteLockT<ReadWriteLock> write(m_MethodDataLock);
    for (const Listener& listener : m_Listeners)
        listener.callback(nullptr, listener.userData);
}

bool ScriptingProfiler::IsDeepProfilingSupported() const
{
    return s_DeepProfilingSupport[0];
}

void ScriptingProfiler::SetDeepProfilerEnabled(bool enabled)
{
    m_DeepProfiling = enabled;
    UpdateRegisteredScriptingEvents();
}

void ScriptingProfiler::UpdateRegisteredScriptingEvents()
{
    int events = kAlwaysReportedEvents;
    if (profiler_is_available() && profiler_is_enabled() && m_DeepProfiling)
        events |= kNatrunProfileEnterLeave;
    scripting_profiler_set_events(events);
}

void ScriptingProfiler::LookupIgnoreAttributeClass()
{
    m_IgnoreAttributeClass =
        RequireType("OxlenEngine.CoreModule.dll", "Oxlen.Profiling", "IgnoredByDeepProfilerAttribute");
}

Marker* ScriptingProfiler::CreateScriptingMethodSampler(ScriptingMethodPtr method, const char* name,
                                                        ScriptingClassPtr coroutineClass,
                                                        ScriptingMethodPtr coroutineMethod, uint16_t flags) const
{
    core::string markerName(kMemTempAlloc);
    if (coroutineClass == nullptr)
    {
        ScriptingClassPtr klass = scripting_method_get_class(method);
        markerName =
            GetFullyQualifiedMethodName(scripting_class_get_assemblyname(klass), scripting_class_get_namespace(klass),
                                        scripting_class_get_name(klass), name);
    }
    else
    {
        markerName = GetFullyQualifiedMethodName(scripting_class_get_assemblyname(coroutineClass),
                                                 scripting_class_get_namespace(coroutineClass),
                                                 scripting_class_get_name(coroutineClass), "");
        ScriptingMethodPtr stepped = coroutineMethod != nullptr ? coroutineMethod : method;
        const std::string_view iterator =
            IteratorMethodName(scripting_class_get_name(scripting_method_get_class(stepped)));
        markerName.append(iterator.data(), iterator.size());
        markerName.append("() [Coroutine: ");
        markerName.append(coroutineMethod != nullptr ? scripting_method_get_name(coroutineMethod) : name);
        markerName.append("]");
    }
    if ((flags & kInvokeFlags) != 0)
        markerName.append(" [Invoke]");
    return GetProfilerManagerPtr()->GetOrCreateMarker(kProfilerCategoryScripts, markerName.c_str(), flags);
}

void ScriptingProfiler::ForgetSamplersOfAnOlderRegistry()
{
    const uint32_t generation = ProfilerManager::GetGeneration();
    if (m_SamplerGeneration.load(std::memory_order_acquire) == generation)
        return;
    AutoWriteLockT<ReadWriteLock> write(m_SamplerLock);
    if (m_SamplerGeneration.load(std::memory_order_relaxed) == generation)
        return;
    m_Samplers.clear();
    m_SamplerGeneration.store(generation, std::memory_order_release);
}

Marker* ScriptingProfiler::GetOrCreateSampler(ScriptingMethodPtr method, const char* name,
                                              ScriptingClassPtr coroutineClass, ScriptingMethodPtr coroutineMethod,
                                              uint16_t flags)
{
    const NatrunMethod* key = coroutineMethod != nullptr ? coroutineMethod : method;
    if (GetProfilerManagerPtr() == nullptr)
        return nullptr;
    ForgetSamplersOfAnOlderRegistry();
    {
        AutoReadLockT<ReadWriteLock> read(m_SamplerLock);
        auto found = m_Samplers.find(key);
        if (found != m_Samplers.end())
            return found->second;
    }
    AutoWriteLockT<ReadWriteLock> write(m_SamplerLock);
    auto inserted = m_Samplers.insert(key, nullptr);
    if (!inserted.second)
        return inserted.first->second;
    Marker* marker = CreateScriptingMethodSampler(method, name, coroutineClass, coroutineMethod, flags);
    m_Samplers[key] = marker;
    return marker;
}

Marker* ScriptingProfiler::GetOrCreateSampler(const NatrunMethod* backendMethod)
{
    if (GetProfilerManagerPtr() == nullptr)
        return nullptr;
    ForgetSamplersOfAnOlderRegistry();
    {
        AutoReadLockT<ReadWriteLock> read(m_SamplerLock);
        auto found = m_Samplers.find(backendMethod);
        if (found != m_Samplers.end())
            return found->second;
    }
    AutoWriteLockT<ReadWriteLock> write(m_SamplerLock);
    auto inserted = m_Samplers.insert(backendMethod, nullptr);
    if (!inserted.second)
        return inserted.first->second;
    ScriptingMethodPtr method = scripting_produce_method_from_backend(backendMethod);
    const char* name = scripting_method_get_name(method);
    if (IsIgnoredProfilerMethod(method, name))
        return nullptr;
    Marker* marker = CreateScriptingMethodSampler(method, name, nullptr, nullptr, kDeepFlags);
    m_Samplers[backendMethod] = marker;
    return marker;
}

bool ScriptingProfiler::IsIgnoredProfilerMethod(ScriptingMethodPtr method, const char* name) const
{
    if (StartsWith(name, "runtime_invoke"))
        return true;
    ScriptingClassPtr klass = scripting_method_get_class(method);
    if (m_IgnoreAttributeClass != nullptr && (scripting_method_has_attribute(method, m_IgnoreAttributeClass) ||
                                              scripting_class_has_attribute(klass, m_IgnoreAttributeClass)))
        return true;
    ScriptingClassPtr profilerClass = GetCoreScriptingClasses().profiler;
    return profilerClass != nullptr && klass == profilerClass && (StartsWith(name, "Begin") || StartsWith(name, "End"));
}

void ScriptingProfiler::SetMethodDataEnabled(bool enabled)
{
    m_MethodDataEnabled = enabled;
}

void ScriptingProfiler::CollectMethodData()
{
    size_t assemblyCount = 0;
    const NatrunAssembly** assemblies = scripting_domain_get_assemblies(scripting_domain_get(), &assemblyCount);
    for (size_t a = 0; a < assemblyCount; ++a)
    {
        ScriptingImagePtr image = scripting_assembly_get_image(assemblies[a]);
        const char* imageName = scripting_image_get_name(image);
        const size_t classCount = scripting_image_get_class_count(image);
        for (size_t c = 0; c < classCount; ++c)
        {
            ScriptingClassPtr klass = scripting_image_get_class(image, c);
            void* iterator = nullptr;
            while (ScriptingMethodPtr method = scripting_class_get_methods_iter(klass, &iterator))
            {
                NatrunMethodDebugInfo info = {};
                if (!scripting_debug_get_method_info(method, &info))
                    continue;
                MethodData& data = m_MethodData.emplace_back();
                data.methodId = 0;
                data.reserved = 0;
                data.codeStart = reinterpret_cast<uintptr_t>(info.codeStart);
                data.codeSize = info.codeSize;
                data.fullName.assign(GetFullyQualifiedMethodName(imageName, scripting_class_get_namespace(klass),
                                                                 scripting_class_get_name(klass),
                                                                 scripting_method_get_name(method)));
                if (info.file != nullptr)
                    data.sourceFile.assign(info.file);
            }
        }
    }
}

void ScriptingProfiler::WalkScriptingMetaData()
{
    if (!m_MethodDataEnabled || !m_MethodData.empty())
        return;
    AutoWriteLockT<ReadWriteLock> write(m_MethodDataLock);
    m_Walking = true;
    CollectMethodData();
    for (const Listener& listener : m_Listeners)
    {
        for (size_t i = 0; i < m_MethodData.size(); ++i)
            listener.callback(&m_MethodData[i], listener.userData);
    }
    m_Walking = false;
}

void ScriptingProfiler::RegisterOnStoreMethodJitData(MethodDataCallback callback, void* userData)
{
    WalkScriptingMetaData();
    AutoWriteLockT<ReadWriteLock> write(m_MethodDataLock);
    m_Listeners.push_back(Listener{callback, userData});
    for (size_t i = 0; i < m_MethodData.size(); ++i)
        callback(&m_MethodData[i], userData);
}

void ScriptingProfiler::UnRegisterOnStoreMethodJitData(MethodDataCallback callback, void* userData)
{
    AutoWriteLockT<ReadWriteLock> write(m_MethodDataLock);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
    {
        if (m_Listeners[i].callback == callback && m_Listeners[i].userData == userData)
        {
            m_Listeners.erase(m_Listeners.begin() + i);
            break;
        }
    }
    if (m_Listeners.empty())
        m_MethodData.clear();
}

Marker* ScriptingProfiler::GetGCCollectMarker()
{
    return &s_GCCollectMarker;
}

ScriptingProfiler* GetScriptingProfiler()
{
    return s_Instance.load(std::memory_order_acquire);
}

core::string GetFullyQualifiedMethodName(std::string_view assembly, std::string_view nameSpace,
                                         std::string_view className, std::string_view methodName)
{
    core::string name(kMemTempAlloc);
    const size_t total = assembly.size() + nameSpace.size() + className.size() + methodName.size() + 10;
    if (total > 23)
        name.reserve(total);
    name.append(assembly.data(), assembly.size());
    if (!assembly.ends_with(".dll"))
        name.append(".dll");
    name.append("!");
    name.append(nameSpace.data(), nameSpace.size());
    name.append("::");
    name.append(className.data(), className.size());
    name.append(".");
    if (!methodName.empty())
    {
        name.append(methodName.data(), methodName.size());
        name.append("()");
    }
    return name;
}
} // namespace profiling

profiling::Marker* scripting_invoke_profiler_begin(ScriptingMethodPtr method, ScriptingClassPtr coroutineClass,
                                                   ScriptingMethodPtr coroutineMethod, ScriptingObjectPtr target)
{
    profiling::ScriptingProfiler* profiler = profiling::GetScriptingProfiler();
    if (profiler == nullptr || !profiler_is_enabled() || profiler->IsDeepProfilingEnabled())
        return nullptr;
    profiling::Marker* marker =
        profiler->GetOrCreateSampler(method, scripting_method_get_name(method), coroutineClass, coroutineMethod,
                                     profiling::ScriptingProfiler::kInvokeFlags);
    if (marker == nullptr)
        return nullptr;
    int32_t instanceID = 0;
    if (target != nullptr && CurrentThread::IsMainThread() &&
        scripting_class_has_parent(scripting_object_get_class(target), GetCoreScriptingClasses().object))
    {
        if (Object* object = Scripting::GetCachedPtrFromScriptingWrapper(target))
            instanceID = object->GetInstanceID();
    }
    profiler_begin_instance_id(marker, instanceID);
    return marker;
}
