#pragma once
// The managed runtime's side of the engine profiler: one marker per managed method, a sample around
// each call the engine makes into managed code, optional samples of every managed method entry and
// exit (deep profiling), the collector's and allocator's events as "GC.Collect", "GC.Resize" and
// "GC.Alloc", the runtime's own threads, and on request the code range, name and source file of
// every method for profiler streams. One instance lives while the managed runtime runs.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBlockArray.h"

namespace profiling
{
struct Marker;

class ScriptingProfiler
{
public:
    // What a profiler stream learns of one method.
    struct MethodData
    {
        uint64_t methodId;
        uint64_t codeStart;
        uint32_t codeSize;
        uint32_t reserved;
        core::string fullName;
        core::string sourceFile;
    };
    typedef void (*MethodDataCallback)(MethodData* data, void* userData);

    // Marker flags of the two kinds of method samples.
    static constexpr uint16_t kInvokeFlags = 0x20;
    static constexpr uint16_t kDeepFlags = 0x40;

    // Creates the instance unless it exists; when the managed runtime starts.
    static void Initialize();
    // Destroys it; when the runtime has stopped.
    static void Shutdown();

    ScriptingProfiler();
    ~ScriptingProfiler();
    ScriptingProfiler(const ScriptingProfiler&) = delete;
    ScriptingProfiler& operator=(const ScriptingProfiler&) = delete;

    bool IsDeepProfilingSupported() const;
    bool IsDeepProfilingEnabled() const { return m_DeepProfiling; }
    void SetDeepProfilerEnabled(bool enabled);
    // Tells the runtime which events to report: collections, allocations and threads always, method
    // entry and exit while the engine profiler records and deep profiling is on.
    void UpdateRegisteredScriptingEvents();
    // Once the assemblies are loaded.
    void LookupIgnoreAttributeClass();

    // The marker of a call the engine makes, or of one step of a coroutine when a coroutine class
    // is given; made once per method.
    Marker* GetOrCreateSampler(ScriptingMethodPtr method, const char* name, ScriptingClassPtr coroutineClass,
                               ScriptingMethodPtr coroutineMethod, uint16_t flags);
    // The deep-profiling marker of a method; null, for good, for an ignored one.
    Marker* GetOrCreateSampler(const NatrunMethod* method);
    bool IsIgnoredProfilerMethod(ScriptingMethodPtr method, const char* name) const;

    void SetMethodDataEnabled(bool enabled);
    // Collects the method data once per enable, then hands every record to every listener.
    void WalkScriptingMetaData();
    // The listener first receives every record there is.
    void RegisterOnStoreMethodJitData(MethodDataCallback callback, void* userData);
    // The last listener to leave frees the method data. A listener receives null when the data it was
    // given goes (the instance is destroyed).
    void UnRegisterOnStoreMethodJitData(MethodDataCallback callback, void* userData);

    static Marker* GetGCCollectMarker();

private:
    struct Listener
    {
        MethodDataCallback callback;
        void* userData;
    };

    Marker* CreateScriptingMethodSampler(ScriptingMethodPtr method, const char* name, ScriptingClassPtr coroutineClass,
                                         ScriptingMethodPtr coroutineMethod, uint16_t flags) const;
    void CollectMethodData();
    // The markers belong to the profiler registry they came from; a new registry starts anew.
    void ForgetSamplersOfAnOlderRegistry();

    ReadWriteLock m_SamplerLock;
    core::hash_map<const NatrunMethod*, Marker*> m_Samplers;
    std::atomic<uint32_t> m_SamplerGeneration{0};
    bool m_DeepProfiling = false;
    bool m_MethodDataEnabled = false;
    bool m_Walking = false;
    ScriptingClassPtr m_IgnoreAttributeClass = nullptr;
    ReadWriteLock m_MethodDataLock;
    dynamic_block_array<MethodData, 512> m_MethodData;
    dynamic_array<Listener> m_Listeners;
};

// Null while the managed runtime is not running.
ScriptingProfiler* GetScriptingProfiler();

// "Assembly.dll!Namespace::Class.Method()"; ".dll" is not doubled, an empty method name ends the
// name in "Class.".
core::string GetFullyQualifiedMethodName(std::string_view assembly, std::string_view nameSpace,
                                         std::string_view className, std::string_view methodName);
} // namespace profiling

// Begins the sample of an engine call into managed code; null when none was begun. The caller ends a
// non-null one with profiler_end.
profiling::Marker* scripting_invoke_profiler_begin(ScriptingMethodPtr method, ScriptingClassPtr coroutineClass,
                                                   ScriptingMethodPtr coroutineMethod, ScriptingObjectPtr target);
