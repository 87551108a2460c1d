#include "Runtime/Export/Profiler/Profiler.bindings.h"

#include "Modules/Profiler/Public/Profiler.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/MemoryUtilities.h"

namespace
{
using namespace Marshalling;
using profiling::Profiler;

constexpr uint16_t kScriptsCategory = 1;

Profiler* ProfilerInstance()
{
    return profiling::ProfilerRecordingInterface::s_ProfilerInstance.load(std::memory_order_acquire);
}

// Wraps a main-thread member: the guard, then the body.
#define OXLEN_PROFILER_MAIN_THREAD(member) OXLEN_SCRIPTING_GUARD(member)

unsigned char Profiler_Get_Custom_PropSupported()
{
    OXLEN_PROFILER_MAIN_THREAD("get_supported");
    return profiler_is_available() ? 1 : 0;
}

ScriptingBackendNativeStringPtrOpaque* Profiler_Get_Custom_PropLogFile()
{
    OXLEN_PROFILER_MAIN_THREAD("get_logFile");
    Profiler* profiler = ProfilerInstance();
    return profiler != nullptr ? scripting_string_new(profiler->GetUserFilePath().c_str()).GetBackendPointer()
                               : nullptr;
}

void Profiler_Set_Custom_PropLogFile(ScriptingBackendNativeStringPtrOpaque* value_)
{
    OXLEN_PROFILER_MAIN_THREAD("set_logFile");
    StringMarshaller value(value_);
    if (Profiler* profiler = ProfilerInstance())
        profiler->SetUserFileStream(value);
}

unsigned char Profiler_Get_Custom_PropEnableBinaryLog()
{
    OXLEN_PROFILER_MAIN_THREAD("get_enableBinaryLog");
    Profiler* profiler = ProfilerInstance();
    return profiler != nullptr && profiler->IsUserFileStreamEnabled() ? 1 : 0;
}

void Profiler_Set_Custom_PropEnableBinaryLog(unsigned char value)
{
    OXLEN_PROFILER_MAIN_THREAD("set_enableBinaryLog");
    if (Profiler* profiler = ProfilerInstance())
        profiler->SetUserFileStreamEnabled(value != 0);
}

int Profiler_Get_Custom_PropMaxUsedMemory()
{
    OXLEN_PROFILER_MAIN_THREAD("get_maxUsedMemory");
    Profiler* profiler = ProfilerInstance();
    return profiler != nullptr ? static_cast<int>(profiler->GetMaxUsedMemorySize()) : 0;
}

// The limit is signed on the managed side and sign-extended.
void Profiler_Set_Custom_PropMaxUsedMemory(int value)
{
    OXLEN_PROFILER_MAIN_THREAD("set_maxUsedMemory");
    if (Profiler* profiler = ProfilerInstance())
        profiler->SetMaxUsedMemorySize(static_cast<size_t>(static_cast<int64_t>(value)));
}

unsigned char Profiler_Get_Custom_PropEnabled()
{
    return profiler_is_enabled() ? 1 : 0;
}

// The profiler and every built-in category of area 0 together.
void Profiler_Set_Custom_PropEnabled(unsigned char value)
{
    OXLEN_PROFILER_MAIN_THREAD("set_enabled");
    if (ProfilerInstance() == nullptr)
        return;
    profiler_set_enabled(value != 0);
    profiling::SetAreaCategoriesState(0, value != 0);
}

unsigned char Profiler_Get_Custom_PropEnableAllocationCallstacks()
{
    OXLEN_PROFILER_MAIN_THREAD("get_enableAllocationCallstacks");
    return g_ProfilerMemoryRecordMode != 0 ? 1 : 0;
}

void Profiler_Set_Custom_PropEnableAllocationCallstacks(unsigned char value)
{
    OXLEN_PROFILER_MAIN_THREAD("set_enableAllocationCallstacks");
    profiler_set_memory_record_mode(value != 0 ? 1 : 0);
}

void Profiler_CUSTOM_SetAreaEnabled(int area, unsigned char enabled)
{
    OXLEN_PROFILER_MAIN_THREAD("SetAreaEnabled");
    profiling::SetAreaCategoriesState(area, enabled != 0);
}

unsigned char Profiler_CUSTOM_GetAreaEnabled(int area)
{
    OXLEN_PROFILER_MAIN_THREAD("GetAreaEnabled");
    return profiling::GetAreaCategoriesState(area) ? 1 : 0;
}

// Captures are read by the tool, not the player.
void Profiler_CUSTOM_AddFramesFromFile_Internal(ScriptingBackendNativeStringPtrOpaque*, unsigned char) {}

void Profiler_CUSTOM_BeginThreadProfilingInternal(ScriptingBackendNativeStringPtrOpaque* threadGroupName_,
                                                  ScriptingBackendNativeStringPtrOpaque* threadName_)
{
    StringMarshaller threadGroupName(threadGroupName_);
    StringMarshaller threadName(threadName_);
    if (Profiler* profiler = ProfilerInstance())
        profiler->RenameManagedThread(threadGroupName.GetString().c_str(), threadName.GetString().c_str());
}

void Profiler_CUSTOM_BeginSampleImpl(ScriptingBackendNativeStringPtrOpaque* name_,
                                     ScriptingBackendNativeObjectPtrOpaque* targetObject)
{
    const ScriptingStringPtr name(name_);
    const Object* target = CachedObjectOfType<Object>(ScriptingObjectPtr(targetObject));
    Profiler_Bindings::BeginSample(name != nullptr ? scripting_string_chars(name) : nullptr,
                                   name != nullptr ? scripting_string_length(name) : 0,
                                   target != nullptr ? target->GetInstanceID() : 0);
}

void Profiler_CUSTOM_EndSample()
{
    Profiler_Bindings::EndSample();
}

int64_t Profiler_Get_Custom_PropUsedHeapSizeLong()
{
    OXLEN_PROFILER_MAIN_THREAD("get_usedHeapSizeLong");
    return static_cast<int64_t>(GetUsedHeapSize());
}

int64_t Profiler_CUSTOM_GetRuntimeMemorySizeLong(ScriptingBackendNativeObjectPtrOpaque* o_)
{
    ScriptingExceptionPtr exception;
    OXLEN_PROFILER_MAIN_THREAD("GetRuntimeMemorySizeLong");
    int64_t size = 0;
    {
        const Object* o = CachedObjectOfType<Object>(ScriptingObjectPtr(o_));
        if (o == nullptr)
            exception = Scripting::CreateArgumentNullException("o");
        else
            size = o->GetRuntimeMemorySize();
    }
    RaiseIfSet(exception);
    return size;
}

int64_t Profiler_CUSTOM_GetMonoHeapSizeLong()
{
    OXLEN_PROFILER_MAIN_THREAD("GetMonoHeapSizeLong");
    return scripting_gc_get_heap_size();
}

int64_t Profiler_CUSTOM_GetMonoUsedSizeLong()
{
    OXLEN_PROFILER_MAIN_THREAD("GetMonoUsedSizeLong");
    return scripting_gc_get_used_size();
}

unsigned char Profiler_CUSTOM_SetTempAllocatorRequestedSize(uint32_t size)
{
    OXLEN_PROFILER_MAIN_THREAD("SetTempAllocatorRequestedSize");
    return MemoryManager::InitializeMemoryLazily()->SetTempAllocatorRequestedSize(size) ? 1 : 0;
}

uint32_t Profiler_CUSTOM_GetTempAllocatorSize()
{
    OXLEN_PROFILER_MAIN_THREAD("GetTempAllocatorSize");
    return static_cast<uint32_t>(MemoryManager::InitializeMemoryLazily()->GetTempAllocatorSize());
}

int64_t Profiler_CUSTOM_GetTotalAllocatedMemoryLong()
{
    OXLEN_PROFILER_MAIN_THREAD("GetTotalAllocatedMemoryLong");
    return static_cast<int64_t>(MemoryManager::InitializeMemoryLazily()->GetTotalAllocatedMemory());
}

int64_t Profiler_CUSTOM_GetTotalUnusedReservedMemoryLong()
{
    OXLEN_PROFILER_MAIN_THREAD("GetTotalUnusedReservedMemoryLong");
    return static_cast<int64_t>(MemoryManager::InitializeMemoryLazily()->GetTotalUnusedReservedMemory());
}

int64_t Profiler_CUSTOM_GetTotalReservedMemoryLong()
{
    OXLEN_PROFILER_MAIN_THREAD("GetTotalReservedMemoryLong");
    return static_cast<int64_t>(MemoryManager::InitializeMemoryLazily()->GetTotalReservedMemory());
}

int64_t Profiler_CUSTOM_InternalGetTotalFragmentationInfo(int* stats, int statsSize)
{
    OXLEN_PROFILER_MAIN_THREAD("InternalGetTotalFragmentationInfo");
    if (stats == nullptr || statsSize <= 0)
        return 0;
    return static_cast<int64_t>(MemoryManager::InitializeMemoryLazily()->GetTotalFragmentationInfo(stats, statsSize));
}

int64_t Profiler_CUSTOM_GetAllocatedMemoryForGraphicsDriver()
{
    return static_cast<int64_t>(MemoryProfiler::s_ExternalGfxAllocationsSize);
}

// static void Profiler.Internal_EmitGlobalMetaData_Array(void* id, int idLen, int tag, Array data,
// int count, int elementSize, bool frameData)
void Profiler_CUSTOM_Internal_EmitGlobalMetaData_Array(const void* id, int idLen, int tag,
                                                       ScriptingBackendNativeArrayPtrOpaque* data_, int count,
                                                       int elementSize, unsigned char frameData)
{
    const ScriptingArrayPtr data(data_);
    // Never beyond the array the script passed.
    const int64_t available = static_cast<int64_t>(scripting_array_length_safe(data));
    const int used = static_cast<int>(std::min<int64_t>(std::max(count, 0), available));
    const void* elements = used != 0 ? scripting_array_element_ptr(data, 0, static_cast<size_t>(elementSize)) : nullptr;
    Profiler_Bindings::EmitGlobalMetaData(id, idLen, tag, elements, used, elementSize, frameData != 0);
}

void Profiler_CUSTOM_Internal_EmitGlobalMetaData_Native(const void* id, int idLen, int tag, const void* data, int count,
                                                        int elementSize, unsigned char frameData)
{
    Profiler_Bindings::EmitGlobalMetaData(id, idLen, tag, data, count, elementSize, frameData != 0);
}

uint32_t Profiler_CUSTOM_GetCategoriesCount()
{
    OXLEN_PROFILER_MAIN_THREAD("GetCategoriesCount");
    dynamic_array<profiling::Category*> categories(kMemTempAlloc);
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->GetAllCategories(categories);
    return static_cast<uint32_t>(categories.size());
}

void Profiler_CUSTOM_Internal_SetCategoryEnabled(uint16_t categoryId, unsigned char enabled)
{
    profiler_set_category_enable(categoryId, enabled != 0);
}

unsigned char Profiler_CUSTOM_Internal_IsCategoryEnabled(uint16_t categoryId)
{
    return profiler_is_category_enabled(categoryId) ? 1 : 0;
}

#define OXLEN_PROFILER_CALL(member, wrapper) OXLEN_INTERNAL_CALL("OxlenEngine.Profiling.Profiler::" member, wrapper)

const InternalCallEntry kProfilerBindings[] = {
    OXLEN_PROFILER_CALL("get_supported", Profiler_Get_Custom_PropSupported),
    OXLEN_PROFILER_CALL("get_logFile", Profiler_Get_Custom_PropLogFile),
    OXLEN_PROFILER_CALL("set_logFile", Profiler_Set_Custom_PropLogFile),
    OXLEN_PROFILER_CALL("get_enableBinaryLog", Profiler_Get_Custom_PropEnableBinaryLog),
    OXLEN_PROFILER_CALL("set_enableBinaryLog", Profiler_Set_Custom_PropEnableBinaryLog),
    OXLEN_PROFILER_CALL("get_maxUsedMemory", Profiler_Get_Custom_PropMaxUsedMemory),
    OXLEN_PROFILER_CALL("set_maxUsedMemory", Profiler_Set_Custom_PropMaxUsedMemory),
    OXLEN_PROFILER_CALL("get_enabled", Profiler_Get_Custom_PropEnabled),
    OXLEN_PROFILER_CALL("set_enabled", Profiler_Set_Custom_PropEnabled),
    OXLEN_PROFILER_CALL("get_enableAllocationCallstacks", Profiler_Get_Custom_PropEnableAllocationCallstacks),
    OXLEN_PROFILER_CALL("set_enableAllocationCallstacks", Profiler_Set_Custom_PropEnableAllocationCallstacks),
    OXLEN_PROFILER_CALL("SetAreaEnabled", Profiler_CUSTOM_SetAreaEnabled),
    OXLEN_PROFILER_CALL("GetAreaEnabled", Profiler_CUSTOM_GetAreaEnabled),
    OXLEN_PROFILER_CALL("AddFramesFromFile_Internal", Profiler_CUSTOM_AddFramesFromFile_Internal),
    OXLEN_PROFILER_CALL("BeginThreadProfilingInternal", Profiler_CUSTOM_BeginThreadProfilingInternal),
    OXLEN_PROFILER_CALL("BeginSampleImpl", Profiler_CUSTOM_BeginSampleImpl),
    OXLEN_PROFILER_CALL("EndSample", Profiler_CUSTOM_EndSample),
    OXLEN_PROFILER_CALL("get_usedHeapSizeLong", Profiler_Get_Custom_PropUsedHeapSizeLong),
    OXLEN_PROFILER_CALL("GetRuntimeMemorySizeLong", Profiler_CUSTOM_GetRuntimeMemorySizeLong),
    OXLEN_PROFILER_CALL("GetMonoHeapSizeLong", Profiler_CUSTOM_GetMonoHeapSizeLong),
    OXLEN_PROFILER_CALL("GetMonoUsedSizeLong", Profiler_CUSTOM_GetMonoUsedSizeLong),
    OXLEN_PROFILER_CALL("SetTempAllocatorRequestedSize", Profiler_CUSTOM_SetTempAllocatorRequestedSize),
    OXLEN_PROFILER_CALL("GetTempAllocatorSize", Profiler_CUSTOM_GetTempAllocatorSize),
    OXLEN_PROFILER_CALL("GetTotalAllocatedMemoryLong", Profiler_CUSTOM_GetTotalAllocatedMemoryLong),
    OXLEN_PROFILER_CALL("GetTotalUnusedReservedMemoryLong", Profiler_CUSTOM_GetTotalUnusedReservedMemoryLong),
    OXLEN_PROFILER_CALL("GetTotalReservedMemoryLong", Profiler_CUSTOM_GetTotalReservedMemoryLong),
    OXLEN_PROFILER_CALL("InternalGetTotalFragmentationInfo", Profiler_CUSTOM_InternalGetTotalFragmentationInfo),
    OXLEN_PROFILER_CALL("GetAllocatedMemoryForGraphicsDriver", Profiler_CUSTOM_GetAllocatedMemoryForGraphicsDriver),
    OXLEN_PROFILER_CALL("Internal_EmitGlobalMetaData_Array", Profiler_CUSTOM_Internal_EmitGlobalMetaData_Array),
    OXLEN_PROFILER_CALL("Internal_EmitGlobalMetaData_Native", Profiler_CUSTOM_Internal_EmitGlobalMetaData_Native),
    OXLEN_PROFILER_CALL("GetCategoriesCount", Profiler_CUSTOM_GetCategoriesCount),
    OXLEN_PROFILER_CALL("Internal_SetCategoryEnabled", Profiler_CUSTOM_Internal_SetCategoryEnabled),
    OXLEN_PROFILER_CALL("Internal_IsCategoryEnabled", Profiler_CUSTOM_Internal_IsCategoryEnabled),
};
} // namespace

namespace Profiler_Bindings
{
void EmitGlobalMetaData(const void* id, int idSize, int tag, const void* data, int count, int elementSize, bool frame)
{
    const int64_t dataSize = static_cast<int64_t>(std::max(count, 0)) * std::max(elementSize, 0);
    const ProfilerMarkerData values[3] = {
        {kOxlenProfilerMarkerDataTypeBlob8, {}, static_cast<uint32_t>(std::max(idSize, 0)), id},
        {kOxlenProfilerMarkerDataTypeInt32, {}, sizeof(tag), &tag},
        {kOxlenProfilerMarkerDataTypeBlob8, {}, static_cast<uint32_t>(dataSize), data},
    };
    profiling::Marker* marker = frame ? &profiling::g_FrameMetadataMarker : &profiling::g_SessionMetadataMarker;
    profiler_emit(marker, kOxlenProfilerMarkerEventTypeBegin, 3, values);
    profiler_end(marker);
    profiler_flush_separate_thread();
}

void BeginSample(const uint16_t* name, int length, int32_t instanceID)
{
    // The name travels with its terminator.
    dynamic_array<uint16_t> text(kMemTempAlloc);
    text.resize_uninitialized(static_cast<size_t>(std::max(length, 0)) + 1);
    if (length > 0)
        std::memcpy(text.data(), name, static_cast<size_t>(length) * sizeof(uint16_t));
    text.back() = 0;
    const uint32_t category = kScriptsCategory;
    const ProfilerMarkerData values[3] = {
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(instanceID), &instanceID},
        {kOxlenProfilerMarkerDataTypeString16, {}, static_cast<uint32_t>(text.size() * sizeof(uint16_t)), text.data()},
        {kOxlenProfilerMarkerDataTypeUInt32, {}, sizeof(category), &category},
    };
    profiler_emit(&profiling::g_DefaultMarker, kOxlenProfilerMarkerEventTypeBegin, 3, values);
}

void EndSample()
{
    profiler_end(&profiling::g_DefaultMarker);
}
} // namespace Profiler_Bindings

InternalCallTable GetProfilerBindings()
{
    return MakeInternalCallTable(kProfilerBindings);
}
