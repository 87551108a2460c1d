#include "Runtime/Export/Jobs/JobReflectionData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Fervo/FervoCompilerService.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AutoReadWriteLockT.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr const char* kDisplayClassPrefix = "<>c__DisplayClass_";
constexpr int kElementTypeI4 = 8;
constexpr int kElementTypePointer = 15;
constexpr int kElementTypeValueType = 17;
constexpr int kElementTypeGenericInstance = 21;
constexpr int kFieldAttributeStatic = 0x10;
constexpr int kFieldFlagDeallocate = 2;
constexpr int kPolicyReadOnly = 2;
constexpr int kPolicyWriteOnly = 1;

dynamic_array<JobReflectionData*>* gJobReflectionData = nullptr;
ReadWriteSpinLock gJobReflectionDataLock;
std::atomic<uint64_t> gCompilationIDAllocator{3};
// Records that a worker asked to compile; the main thread makes the requests (payload word 0).
AtomicQueue* gFervoCompilationQueue = nullptr;
std::atomic<bool> gDomainUnloading{false};

void FreeQueuedCompilations()
{
    while (AtomicNode* node = gFervoCompilationQueue->Dequeue())
        OXLEN_FREE(kMemJobScheduler, node);
}

void ProcessFervoCompilationQueueJob(void*)
{
    ProcessFervoCompilationQueue();
}

void OnBeginUnload()
{
    gDomainUnloading = true;
    CleanupAllJobReflectionData();
}

void OnUnloadComplete()
{
    gDomainUnloading = false;
}

void OnEnterPlayModePreAwake() {}

void InitializeJobReflectionData(void*)
{
    gFervoCompilationQueue = CreateAtomicQueue(kMemJobScheduler);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeDomainUnload.Register(&OnBeginUnload);
    callbacks.domainUnloadComplete.Register(&OnUnloadComplete);
    callbacks.enterPlayModePreAwake.Register(&OnEnterPlayModePreAwake);
    JobSystem::SetScriptJobsShutdownHook(&CleanupAllJobReflectionData);
}

void CleanupJobReflectionDataQueue(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeDomainUnload.Unregister(&OnBeginUnload);
    callbacks.domainUnloadComplete.Unregister(&OnUnloadComplete);
    callbacks.enterPlayModePreAwake.Unregister(&OnEnterPlayModePreAwake);
    JobSystem::SetScriptJobsShutdownHook(nullptr);
    FreeQueuedCompilations();
    DestroyAtomicQueue(gFervoCompilationQueue, kMemJobScheduler);
    gFervoCompilationQueue = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_JobReflectionDataRecord(InitializeJobReflectionData,
                                                              CleanupJobReflectionDataQueue, 0);

// The attribute and special classes the field walk asks about; null when the runtime lacks one.
struct JobLayoutClasses
{
    ScriptingClassPtr deallocateOnJobCompletion, readOnly, writeOnly, nativeContainer, atomicWriteOnly,
        containerReadOnly, needsThreadIndex, supportsDeallocate, deferredConvertListToArray, minMaxWrite,
        setClassTypeToNull, setThreadIndex, intPtr, gcHandle;
};

JobLayoutClasses LookUpJobLayoutClasses()
{
    ScriptingImagePtr core = GetCommonScriptingClasses().coreModuleImage;
    ScriptingImagePtr corlib = scripting_get_corlib();
    auto collections = [core](const char* name) { return scripting_class_from_name(core, "Oxlen.Collections", name); };
    auto unsafe = [core](const char* name)
    { return scripting_class_from_name(core, "Oxlen.Collections.LowLevel.Unsafe", name); };
    return JobLayoutClasses{collections("DeallocateOnJobCompletionAttribute"),
                            collections("ReadOnlyAttribute"),
                            collections("WriteOnlyAttribute"),
                            unsafe("NativeContainerAttribute"),
                            unsafe("NativeContainerIsAtomicWriteOnlyAttribute"),
                            unsafe("NativeContainerIsReadOnlyAttribute"),
                            unsafe("NativeContainerNeedsThreadIndexAttribute"),
                            unsafe("NativeContainerSupportsDeallocateOnJobCompletionAttribute"),
                            unsafe("NativeContainerSupportsDeferredConvertListToArray"),
                            unsafe("NativeContainerSupportsMinMaxWriteRestrictionAttribute"),
                            unsafe("NativeSetClassTypeToNullOnScheduleAttribute"),
                            unsafe("NativeSetThreadIndexAttribute"),
                            scripting_class_from_name(corlib, "System", "IntPtr"),
                            scripting_class_from_name(corlib, "System.Runtime.InteropServices", "GCHandle")};
}

bool FieldHas(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return attribute != nullptr && scripting_field_has_attribute(field, attribute);
}

bool ClassHas(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return attribute != nullptr && scripting_class_has_attribute(klass, attribute);
}

core::string LayoutError(const char* format, const core::string& name)
{
    char text[1024];
    snprintf(text, sizeof(text), format, name.c_str());
    return core::string(text, kMemTempAlloc);
}

// Runtime field offsets count a 16-byte object header that the unboxed struct does not have.
int GetOffsetForFieldName(ScriptingClassPtr klass, int baseOffset, const char* fieldName)
{
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(klass, fields);
    baseOffset -= scripting_object_header_size();
    for (ScriptingFieldPtr field : fields)
    {
        const int offset = static_cast<int>(scripting_field_get_offset(field)) + baseOffset;
        if (strcmp(scripting_field_get_name(field), fieldName) == 0)
            return offset;
        ScriptingTypePtr type = scripting_field_get_type(field);
        ScriptingClassPtr fieldClass = scripting_class_from_type(type);
        if (scripting_type_get_type(type) == kElementTypeValueType && !scripting_class_is_enum(fieldClass))
        {
            const int found = GetOffsetForFieldName(fieldClass, offset, fieldName);
            if (found != -1)
                return found;
        }
    }
    return -1;
}

struct LayoutWalk
{
    const JobLayoutClasses& classes;
    const core::string& name;
    JobReflectionData& data;

    void Add(JobReflectionList list, int offset) { data.lists[list].push_back(static_cast<uint32_t>(offset)); }

    int Policy(ScriptingFieldPtr field) const
    {
        return (FieldHas(field, classes.readOnly) ? kPolicyReadOnly : 0) |
               (FieldHas(field, classes.writeOnly) ? kPolicyWriteOnly : 0);
    }

    // Empty when the layout is valid; "%s" of every message is the job's name.
    core::string Recurse(ScriptingClassPtr klass, int baseOffset, int flags, int policy)
    {
        std::vector<ScriptingFieldPtr> fields;
        scripting_class_get_fields(klass, fields);
        baseOffset -= scripting_object_header_size();
        for (ScriptingFieldPtr field : fields)
        {
            const int offset = static_cast<int>(scripting_field_get_offset(field)) + baseOffset;
            ScriptingTypePtr type = scripting_field_get_type(field);
            const int elementType = scripting_type_get_type(type);
            ScriptingClassPtr fieldClass = scripting_class_from_type(type);
            const bool isStatic = (scripting_field_get_flags(field) & kFieldAttributeStatic) != 0;
            const int fieldFlags =
                flags | (FieldHas(field, classes.deallocateOnJobCompletion) ? kFieldFlagDeallocate : 0);
            const int fieldPolicy = Policy(field) | policy;

            if (FieldHas(field, classes.setThreadIndex))
            {
                if (elementType != kElementTypeI4 || isStatic)
                    return LayoutError("%s uses [NativeSetThreadIndex], but the field is not an instance int.", name);
                Add(kJobListThreadIndex, offset);
            }
            if ((elementType >= 2 && elementType <= 13) || isStatic || elementType == kElementTypePointer ||
                (fieldClass != nullptr && (scripting_class_is_enum(fieldClass) || fieldClass == classes.gcHandle ||
                                           fieldClass == classes.intPtr)))
                continue;

            if (ClassHas(fieldClass, classes.nativeContainer))
            {
                if ((fieldPolicy & (kPolicyReadOnly | kPolicyWriteOnly)) == (kPolicyReadOnly | kPolicyWriteOnly))
                    return LayoutError("%s can not be marked with both [ReadOnly] and [WriteOnly].", name);
                const int kind = (ClassHas(fieldClass, classes.atomicWriteOnly) ? 1 : 0) +
                                 (ClassHas(fieldClass, classes.minMaxWrite) ? 1 : 0) +
                                 (ClassHas(fieldClass, classes.containerReadOnly) ? 1 : 0);
                if (kind >= 2)
                    return core::string("NativeContainer can not be NativeContainerSupportsAtomicWrite and "
                                        "NativeContainerSupportsMinMaxWriteRestriction at the same time",
                                        kMemTempAlloc);
                if (ClassHas(fieldClass, classes.deferredConvertListToArray))
                    Add(kJobListDeferredConvertListToArray, offset);
                if (ClassHas(fieldClass, classes.needsThreadIndex))
                {
                    const int threadIndex = GetOffsetForFieldName(fieldClass, offset, "m_ThreadIndex");
                    if (threadIndex == -1)
                        return LayoutError("%s uses [NativeContainerNeedsThreadIndex], but the native container type "
                                           "has no ThreadIndex property.",
                                           name);
                    Add(kJobListThreadIndex, threadIndex);
                }
                if ((fieldFlags & kFieldFlagDeallocate) != 0)
                {
                    if (!ClassHas(fieldClass, classes.supportsDeallocate))
                        return LayoutError("%s uses [DeallocateOnJobCompletion] but the native container does not "
                                           "support deallocation of the memory from a job.",
                                           name);
                    const int buffer = GetOffsetForFieldName(fieldClass, offset, "m_Buffer");
                    const int allocator = GetOffsetForFieldName(fieldClass, offset, "m_AllocatorLabel");
                    if (buffer == -1 || allocator == -1)
                        return LayoutError("%s uses the [DeallocateOnJobCompletion] but has no fields named m_Buffer, "
                                           "m_AllocatorLabel. This is an internal error in the container type, "
                                           "fields name must match the required names.",
                                           name);
                    Add(kJobListDeallocateBuffer, buffer);
                    Add(kJobListDeallocateAllocator, allocator);
                }
            }
            else if (!(elementType == kElementTypeValueType ||
                       (elementType == kElementTypeGenericInstance && scripting_class_is_valuetype(fieldClass))))
            {
                if (FieldHas(field, classes.setClassTypeToNull))
                    continue;
                return LayoutError("%s is not a value type. Job structs may not contain any reference types.", name);
            }
            core::string error = Recurse(fieldClass, offset, fieldFlags, fieldPolicy);
            if (!error.empty())
                return error;
        }
        return core::string(kMemTempAlloc);
    }
};

profiling::Marker* CreateJobMarker(const core::string& name, const char* suffix, uint16_t category)
{
    core::string text(name, kMemTempAlloc);
    text.append(suffix);
    return profiler_create_marker(text.c_str(), category, 0);
}

void ComputeReflectionDataJob(void* userData)
{
    JobReflectionData& data = *static_cast<JobReflectionData*>(userData);
    ScopedThreadAttach attach(data.domain);
    core::string name(scripting_class_get_name(data.namingClass), kMemTempAlloc);
    if (name.compare(0, strlen(kDisplayClassPrefix), kDisplayClassPrefix) == 0)
        name.erase(0, strlen(kDisplayClassPrefix));

    const JobLayoutClasses classes = LookUpJobLayoutClasses();
    LayoutWalk walk{classes, name, data};
    data.error = walk.Recurse(data.layoutClass, 0, 0, 0);

    if (ScriptingClassPtr declaring = scripting_class_get_declaring_type(data.namingClass))
    {
        data.name = core::string(scripting_class_get_name(declaring), kMemNativeArray);
        data.name.append(":");
        data.name.append(name);
    }
    else
        data.name = core::string(name, kMemNativeArray);
    data.plainMarker = CreateJobMarker(data.name, "", profiling::kProfilerCategoryManagedJobs);
    data.compiledMarker = CreateJobMarker(data.name, " (Fervo)", profiling::kProfilerCategoryFervoJobs);
    data.cleanupMarker = CreateJobMarker(data.name, " (Cleanup)", profiling::kProfilerCategoryManagedJobs);
    data.jobDataSize = static_cast<uint32_t>(scripting_class_array_element_size(data.layoutClass));
}
} // namespace

JobReflectionData::JobReflectionData() : error(kMemNativeArray), name(kMemNativeArray) {}

void JobReflectionData::FinalizeReflectionData(bool requestCompilation)
{
    if (layoutFence.handle != 0)
    {
        CompleteFenceInternal(layoutFence, kWorkStealModeSteal);
        ClearFenceWithoutSync(layoutFence);
    }
    if (!requestCompilation)
        return;
    if (CurrentThread::IsMainThread())
    {
        ScheduleFervoCompilation();
        return;
    }
    // Compilation is requested on the main thread only; this job runs its managed function until the
    // next pass of main-thread jobs has made the request.
    if (compilationId != 0 || gDomainUnloading || gFervoCompilationQueue == nullptr)
        return;
    AtomicNode* node = static_cast<AtomicNode*>(OXLEN_MALLOC(kMemJobScheduler, sizeof(AtomicNode)));
    node->data[0] = this;
    gFervoCompilationQueue->Enqueue(node);
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJobInternal(&ProcessFervoCompilationQueueJob, nullptr);
}

bool JobReflectionData::PrepareSchedule(ScriptingExceptionPtr* exception)
{
    FinalizeReflectionData(true);
    if (!error.empty())
        *exception = Scripting::CreateInvalidOperationException("%s", error.c_str());
    return !exception->IsSet();
}

void ProcessFervoCompilationQueue()
{
    if (gFervoCompilationQueue == nullptr)
        return;
    while (AtomicNode* node = gFervoCompilationQueue->Dequeue())
    {
        static_cast<JobReflectionData*>(node->data[0])->ScheduleFervoCompilation();
        OXLEN_FREE(kMemJobScheduler, node);
    }
}

void JobReflectionData::ScheduleFervoCompilation()
{
    if (compilationId != 0 || gDomainUnloading)
        return;
    uint64_t id = 0;
    while (id == 0)
        id = gCompilationIDAllocator.fetch_add(3);
    compilationId = id;
    for (int slot = 0; slot < 3; ++slot)
    {
        compiledFunctions[slot].exchange(nullptr);
        if (delegates[slot].HasTarget())
            FervoCompilerService::Get().CompileAsync(
                delegates[slot].Resolve(), reinterpret_cast<void*>(static_cast<uintptr_t>(id + slot)), 32,
                &JobReflectionDataFervoCompileCallback, &DefaultFervoLogCallback, "");
    }
}

void JobReflectionDataFervoCompileCallback(void* userData, int status, void* function)
{
    if (status != kFervoCompileStatusFound)
        return;
    const uint64_t id = reinterpret_cast<uintptr_t>(userData);
    AutoReadLockT<ReadWriteSpinLock> lock(gJobReflectionDataLock);
    if (gJobReflectionData == nullptr)
        return;
    for (JobReflectionData* data : *gJobReflectionData)
        if (data->compilationId == id - id % 3)
            data->compiledFunctions[id % 3].exchange(function);
}

JobReflectionData* CreateJobReflectionData(ScriptingObjectPtr layoutType, ScriptingObjectPtr namingType,
                                           ScriptingObjectPtr delegate0, ScriptingObjectPtr delegate1,
                                           ScriptingObjectPtr delegate2, ScriptingExceptionPtr*)
{
    if (gDomainUnloading)
    {
        DebugStringToFileFormatted(kLogModeError, "./Runtime/Jobs/JobReflectionData", 700,
                                   "Cannot create job reflection data during domain unloading");
        return nullptr;
    }
    JobReflectionData* data = OXLEN_NEW_ALIGNED(JobReflectionData, kMemNativeArray, 16)();
    data->domain = scripting_domain_get();
    data->namingClass = scripting_class_from_systemtypeinstance(namingType.GetBackendPointer());
    data->layoutClass = scripting_class_from_systemtypeinstance(layoutType.GetBackendPointer());
    const ScriptingObjectPtr delegates[] = {delegate0, delegate1, delegate2};
    for (int slot = 0; slot < 3; ++slot)
    {
        if (!delegates[slot])
            continue;
        data->delegates[slot].AcquireStrong(delegates[slot]);
        data->invokeMethods[slot] =
            scripting_class_get_method_from_name(scripting_object_get_class(delegates[slot]), "Invoke", -1);
    }
    data->executionMode = FervoCompilerService::GetCurrentExecutionMode();
    ScheduleJobInternal(data->layoutFence, &ComputeReflectionDataJob, data);

    AutoWriteLockT<ReadWriteSpinLock> lock(gJobReflectionDataLock);
    if (gJobReflectionData == nullptr)
        gJobReflectionData = OXLEN_NEW(dynamic_array<JobReflectionData*>, kMemDynamicArray)(kMemDynamicArray);
    gJobReflectionData->push_back(data);
    return data;
}

void CleanupAllJobReflectionData()
{
    // No job may still run on a record that is freed here.
    bool anyRecord = false;
    {
        AutoReadLockT<ReadWriteSpinLock> lock(gJobReflectionDataLock);
        anyRecord = gJobReflectionData != nullptr && !gJobReflectionData->empty();
    }
    if (anyRecord && JobQueueCreated())
    {
        ScheduleBatchedJobsForAllDispatchers();
        GetScriptingJobBatchScheduler()->KickJobs();
        GetJobQueue()->CompleteAllJobs();
    }
    if (gFervoCompilationQueue != nullptr)
        FreeQueuedCompilations();

    AutoWriteLockT<ReadWriteSpinLock> lock(gJobReflectionDataLock);
    if (gJobReflectionData == nullptr)
        return;
    for (JobReflectionData* data : *gJobReflectionData)
    {
        data->FinalizeReflectionData(false);
        for (ScriptingGCHandle& handle : data->delegates)
            handle.ReleaseAndClear();
        OXLEN_DELETE(data, kMemNativeArray);
    }
    OXLEN_DELETE(gJobReflectionData, kMemDynamicArray);
    gJobReflectionData = nullptr;
}
