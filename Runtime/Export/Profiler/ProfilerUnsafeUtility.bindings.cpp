#include "Runtime/Export/Profiler/ProfilerUnsafeUtility.bindings.h"

#include <cstring>

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
using namespace Marshalling;
using profiling::Marker;
using profiling::ProfilerManager;

constexpr uint16_t kScriptsCategory = 1;

// The UTF-8 of a UTF-16 name; a name that does not convert is used as far as it converted.
core::string NameFromUtf16(const uint16_t* name, int length)
{
    core::string utf8(kMemTempAlloc);
    if (name != nullptr && length > 0)
        ConvertUTF16toUTF8(name, static_cast<size_t>(length), utf8);
    return utf8;
}

size_t LengthOf(int length)
{
    return length > 0 ? static_cast<size_t>(length) : 0;
}

Marker* MarkerOrUninitialized(void* marker)
{
    return marker != nullptr ? static_cast<Marker*>(marker) : &profiling::g_UninitializedMarker;
}

// static ushort ProfilerUnsafeUtility.CreateCategory(string name, ProfilerCategoryColor colorIndex)
uint16_t ProfilerUnsafeUtility_CUSTOM_CreateCategory(ScriptingBackendNativeStringPtrOpaque* name_, uint16_t colorIndex)
{
    StringMarshaller name(name_);
    const core::string& text = name;
    return ProfilerUnsafeUtility_Bindings::CreateCategory(text.c_str(), text.size(), colorIndex);
}

uint16_t ProfilerUnsafeUtility_CUSTOM_CreateCategory__Unmanaged(const char* name, int nameLen, uint16_t colorIndex)
{
    return ProfilerUnsafeUtility_Bindings::CreateCategory(name, LengthOf(nameLen), colorIndex);
}

uint16_t ProfilerUnsafeUtility_CUSTOM_CreateCategory_Unsafe(const uint16_t* name, int nameLen, uint16_t colorIndex)
{
    const core::string text = NameFromUtf16(name, nameLen);
    return ProfilerUnsafeUtility_Bindings::CreateCategory(text.c_str(), text.size(), colorIndex);
}

uint16_t ProfilerUnsafeUtility_CUSTOM_GetCategoryByName_Unsafe(const uint16_t* name, int nameLen)
{
    const core::string text = NameFromUtf16(name, nameLen);
    return ProfilerUnsafeUtility_Bindings::GetCategoryByName(text.c_str(), text.size());
}

void ProfilerUnsafeUtility_CUSTOM_GetCategoryDescription_Injected(uint16_t categoryId,
                                                                  ProfilerCategoryDescription__& ret)
{
    ret = ProfilerUnsafeUtility_Bindings::GetCategoryDescription(categoryId);
}

void ProfilerUnsafeUtility_CUSTOM_GetCategoryColor_Injected(uint16_t colorIndex, ColorRGBA32& ret)
{
    ret = profiling::Category::CategoryColorToRGBAColor(colorIndex);
}

// static IntPtr ProfilerUnsafeUtility.CreateMarker(string name, ushort categoryId, MarkerFlags flags,
// int metadataCount); the metadata count is not needed up front.
void* ProfilerUnsafeUtility_CUSTOM_CreateMarker(ScriptingBackendNativeStringPtrOpaque* name_, uint16_t categoryId,
                                                uint16_t flags, int)
{
    StringMarshaller name(name_);
    const core::string& text = name;
    return ProfilerUnsafeUtility_Bindings::CreateMarker(text.c_str(), text.size(), categoryId, flags);
}

void* ProfilerUnsafeUtility_CUSTOM_CreateMarker__Unmanaged(const char* name, int nameLen, uint16_t categoryId,
                                                           uint16_t flags, int)
{
    return ProfilerUnsafeUtility_Bindings::CreateMarker(name, LengthOf(nameLen), categoryId, flags);
}

void* ProfilerUnsafeUtility_CUSTOM_CreateMarker_Unsafe(const uint16_t* name, int nameLen, uint16_t categoryId,
                                                       uint16_t flags, int)
{
    const core::string text = NameFromUtf16(name, nameLen);
    return ProfilerUnsafeUtility_Bindings::CreateMarker(text.c_str(), text.size(), categoryId, flags);
}

// static IntPtr ProfilerUnsafeUtility.GetMarker(string name): null for a name only asked for.
void* ProfilerUnsafeUtility_CUSTOM_GetMarker(ScriptingBackendNativeStringPtrOpaque* name_)
{
    StringMarshaller name(name_);
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    Marker* marker = manager != nullptr ? manager->GetMarker(core::string_ref(name.GetString())) : nullptr;
    return marker != nullptr && !marker->HasAnyFlag(Marker::kPrecreated) ? marker : nullptr;
}

void SetMarkerMetadata(void* marker, int index, const char* name, size_t length, uint8_t type, uint8_t unit)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager != nullptr && marker != nullptr)
        manager->SetMarkerMetadataParam(static_cast<Marker*>(marker), index, core::string_ref(name, length), type,
                                        unit);
}

void ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata(void* marker, int index,
                                                    ScriptingBackendNativeStringPtrOpaque* name_, uint8_t type,
                                                    uint8_t unit)
{
    StringMarshaller name(name_);
    const core::string& text = name;
    SetMarkerMetadata(marker, index, text.c_str(), text.size(), type, unit);
}

void ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata__Unmanaged(void* marker, int index, const char* name, int nameLen,
                                                               uint8_t type, uint8_t unit)
{
    SetMarkerMetadata(marker, index, name, LengthOf(nameLen), type, unit);
}

void ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata_Unsafe(void* marker, int index, const uint16_t* name, int nameLen,
                                                           uint8_t type, uint8_t unit)
{
    const core::string text = NameFromUtf16(name, nameLen);
    SetMarkerMetadata(marker, index, text.c_str(), text.size(), type, unit);
}

void ProfilerUnsafeUtility_CUSTOM_BeginSample(void* markerPtr)
{
    profiler_begin(MarkerOrUninitialized(markerPtr));
}

void ProfilerUnsafeUtility_CUSTOM_BeginSampleWithMetadata(void* markerPtr, int metadataCount, const void* metadata)
{
    profiler_emit(MarkerOrUninitialized(markerPtr), kOxlenProfilerMarkerEventTypeBegin,
                  static_cast<uint16_t>(metadataCount > 0 ? metadataCount : 0),
                  static_cast<const ProfilerMarkerData*>(metadata));
}

void ProfilerUnsafeUtility_CUSTOM_EndSample(void* markerPtr)
{
    profiler_end(MarkerOrUninitialized(markerPtr));
}

void ProfilerUnsafeUtility_CUSTOM_SingleSampleWithMetadata(void* markerPtr, int metadataCount, const void* metadata)
{
    profiler_emit(MarkerOrUninitialized(markerPtr), kOxlenProfilerMarkerEventTypeSingle,
                  static_cast<uint16_t>(metadataCount > 0 ? metadataCount : 0),
                  static_cast<const ProfilerMarkerData*>(metadata));
}

// static void* ProfilerUnsafeUtility.CreateCounterValue(out IntPtr counterPtr, string name, ushort categoryId,
// MarkerFlags flags, byte dataType, byte dataUnit, int dataSize, ProfilerCounterOptions counterOptions)
void* ProfilerUnsafeUtility_CUSTOM_CreateCounterValue(void** counterPtr, ScriptingBackendNativeStringPtrOpaque* name_,
                                                      uint16_t categoryId, uint16_t flags, uint8_t dataType,
                                                      uint8_t dataUnit, int dataSize, uint16_t counterOptions)
{
    StringMarshaller name(name_);
    const core::string& text = name;
    return ProfilerUnsafeUtility_Bindings::CreateCounterValue(reinterpret_cast<Marker**>(counterPtr), text.c_str(),
                                                              text.size(), categoryId, flags, dataType, dataUnit,
                                                              dataSize, counterOptions);
}

void* ProfilerUnsafeUtility_CUSTOM_CreateCounterValue__Unmanaged(void** counterPtr, const char* name, int nameLen,
                                                                 uint16_t categoryId, uint16_t flags, uint8_t dataType,
                                                                 uint8_t dataUnit, int dataSize,
                                                                 uint16_t counterOptions)
{
    return ProfilerUnsafeUtility_Bindings::CreateCounterValue(reinterpret_cast<Marker**>(counterPtr), name,
                                                              LengthOf(nameLen), categoryId, flags, dataType, dataUnit,
                                                              dataSize, counterOptions);
}

void* ProfilerUnsafeUtility_CUSTOM_CreateCounterValue_Unsafe(void** counterPtr, const uint16_t* name, int nameLen,
                                                             uint16_t categoryId, uint16_t flags, uint8_t dataType,
                                                             uint8_t dataUnit, int dataSize, uint16_t counterOptions)
{
    const core::string text = NameFromUtf16(name, nameLen);
    return ProfilerUnsafeUtility_Bindings::CreateCounterValue(reinterpret_cast<Marker**>(counterPtr), text.c_str(),
                                                              text.size(), categoryId, flags, dataType, dataUnit,
                                                              dataSize, counterOptions);
}

void ProfilerUnsafeUtility_CUSTOM_FlushCounterValue(void* counterValuePtr)
{
    if (counterValuePtr != nullptr)
        profiler_flush_counter(static_cast<profiling::Counter::Record*>(counterValuePtr));
}

// static uint ProfilerUnsafeUtility.CreateFlow(ushort categoryId): flows have no category.
uint32_t ProfilerUnsafeUtility_CUSTOM_CreateFlow(uint16_t)
{
    return profiler_flow_create();
}

void ProfilerUnsafeUtility_CUSTOM_FlowEvent(uint32_t flowId, uint8_t flowEventType)
{
    profiler_flow_event(flowId, flowEventType);
}

void ProfilerUnsafeUtility_CUSTOM_Internal_BeginWithObject(void* markerPtr,
                                                           ScriptingBackendNativeObjectPtrOpaque* contextUnityObject)
{
    profiler_begin_object(MarkerOrUninitialized(markerPtr),
                          CachedObjectOfType<Object>(ScriptingObjectPtr(contextUnityObject)));
}

// static string ProfilerUnsafeUtility.Internal_GetName(IntPtr markerPtr)
ScriptingBackendNativeStringPtrOpaque* ProfilerUnsafeUtility_CUSTOM_Internal_GetName(void* markerPtr)
{
    OXLEN_SCRIPTING_GUARD("Internal_GetName");
    if (markerPtr == nullptr)
        return nullptr;
    return scripting_string_new(static_cast<const Marker*>(markerPtr)->name).GetBackendPointer();
}

int64_t ProfilerUnsafeUtility_Get_Custom_PropTimestamp()
{
    return static_cast<int64_t>(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks());
}

void ProfilerUnsafeUtility_Get_Custom_PropTimestampToNanosecondsConversionRatio_Injected(
    OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio& ret)
{
    ret = OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
}

// static void MemoryProfiler.StartOperation(uint captureFlag, bool requestScreenshot, string path,
// bool isRemote)
void MemoryProfiler_CUSTOM_StartOperation(uint32_t captureFlag, unsigned char requestScreenshot,
                                          ScriptingBackendNativeStringPtrOpaque* path_, unsigned char isRemote)
{
    OXLEN_SCRIPTING_GUARD("StartOperation");
    StringMarshaller path(path_);
    if (profiling::memory::MemorySnapshotManager* manager = profiling::memory::GetMemorySnapshotManager())
        manager->StartOperation(captureFlag, requestScreenshot != 0, path, isRemote != 0);
}

#define OXLEN_PROFILER_UNSAFE_CALL(member, wrapper)                                                                    \
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerUnsafeUtility::" member, wrapper)

const InternalCallEntry kProfilerUnsafeUtilityBindings[] = {
    OXLEN_PROFILER_UNSAFE_CALL("CreateCategory", ProfilerUnsafeUtility_CUSTOM_CreateCategory),
    OXLEN_PROFILER_UNSAFE_CALL("CreateCategory__Unmanaged", ProfilerUnsafeUtility_CUSTOM_CreateCategory__Unmanaged),
    OXLEN_PROFILER_UNSAFE_CALL("CreateCategory_Unsafe", ProfilerUnsafeUtility_CUSTOM_CreateCategory_Unsafe),
    OXLEN_PROFILER_UNSAFE_CALL("GetCategoryByName_Unsafe", ProfilerUnsafeUtility_CUSTOM_GetCategoryByName_Unsafe),
    OXLEN_PROFILER_UNSAFE_CALL("GetCategoryDescription_Injected",
                               ProfilerUnsafeUtility_CUSTOM_GetCategoryDescription_Injected),
    OXLEN_PROFILER_UNSAFE_CALL("GetCategoryColor_Injected", ProfilerUnsafeUtility_CUSTOM_GetCategoryColor_Injected),
    OXLEN_PROFILER_UNSAFE_CALL("CreateMarker", ProfilerUnsafeUtility_CUSTOM_CreateMarker),
    OXLEN_PROFILER_UNSAFE_CALL("CreateMarker__Unmanaged", ProfilerUnsafeUtility_CUSTOM_CreateMarker__Unmanaged),
    OXLEN_PROFILER_UNSAFE_CALL("CreateMarker_Unsafe", ProfilerUnsafeUtility_CUSTOM_CreateMarker_Unsafe),
    OXLEN_PROFILER_UNSAFE_CALL("GetMarker", ProfilerUnsafeUtility_CUSTOM_GetMarker),
    OXLEN_PROFILER_UNSAFE_CALL("SetMarkerMetadata", ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata),
    OXLEN_PROFILER_UNSAFE_CALL("SetMarkerMetadata__Unmanaged",
                               ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata__Unmanaged),
    OXLEN_PROFILER_UNSAFE_CALL("SetMarkerMetadata_Unsafe", ProfilerUnsafeUtility_CUSTOM_SetMarkerMetadata_Unsafe),
    OXLEN_PROFILER_UNSAFE_CALL("BeginSample", ProfilerUnsafeUtility_CUSTOM_BeginSample),
    OXLEN_PROFILER_UNSAFE_CALL("BeginSampleWithMetadata", ProfilerUnsafeUtility_CUSTOM_BeginSampleWithMetadata),
    OXLEN_PROFILER_UNSAFE_CALL("EndSample", ProfilerUnsafeUtility_CUSTOM_EndSample),
    OXLEN_PROFILER_UNSAFE_CALL("SingleSampleWithMetadata", ProfilerUnsafeUtility_CUSTOM_SingleSampleWithMetadata),
    OXLEN_PROFILER_UNSAFE_CALL("CreateCounterValue", ProfilerUnsafeUtility_CUSTOM_CreateCounterValue),
    OXLEN_PROFILER_UNSAFE_CALL("CreateCounterValue__Unmanaged",
                               ProfilerUnsafeUtility_CUSTOM_CreateCounterValue__Unmanaged),
    OXLEN_PROFILER_UNSAFE_CALL("CreateCounterValue_Unsafe", ProfilerUnsafeUtility_CUSTOM_CreateCounterValue_Unsafe),
    OXLEN_PROFILER_UNSAFE_CALL("FlushCounterValue", ProfilerUnsafeUtility_CUSTOM_FlushCounterValue),
    OXLEN_PROFILER_UNSAFE_CALL("CreateFlow", ProfilerUnsafeUtility_CUSTOM_CreateFlow),
    OXLEN_PROFILER_UNSAFE_CALL("FlowEvent", ProfilerUnsafeUtility_CUSTOM_FlowEvent),
    OXLEN_PROFILER_UNSAFE_CALL("Internal_BeginWithObject", ProfilerUnsafeUtility_CUSTOM_Internal_BeginWithObject),
    OXLEN_PROFILER_UNSAFE_CALL("Internal_GetName", ProfilerUnsafeUtility_CUSTOM_Internal_GetName),
    OXLEN_PROFILER_UNSAFE_CALL("get_Timestamp", ProfilerUnsafeUtility_Get_Custom_PropTimestamp),
    OXLEN_PROFILER_UNSAFE_CALL("get_TimestampToNanosecondsConversionRatio_Injected",
                               ProfilerUnsafeUtility_Get_Custom_PropTimestampToNanosecondsConversionRatio_Injected),
};

const InternalCallEntry kMemoryProfilerBindings[] = {
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.Memory.MemoryProfiler::StartOperation", MemoryProfiler_CUSTOM_StartOperation),
};
} // namespace

namespace ProfilerUnsafeUtility_Bindings
{
uint16_t CreateCategory(const char* name, size_t length, uint16_t color)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    profiling::Category* category =
        manager != nullptr ? manager->GetOrCreateCategory(core::string_ref(name, length), color, 0) : nullptr;
    return category != nullptr ? category->id : kScriptsCategory;
}

uint16_t GetCategoryByName(const char* name, size_t length)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    profiling::Category* category = manager != nullptr ? manager->GetCategory(core::string_ref(name, length)) : nullptr;
    return category != nullptr ? category->id : kScriptsCategory;
}

ProfilerCategoryDescription__ GetCategoryDescription(uint16_t id)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    const profiling::Category* category = manager != nullptr ? manager->GetCategory(id) : nullptr;
    if (category == nullptr)
        category = manager != nullptr ? manager->GetCategory(kScriptsCategory)
                                      : profiling::Category::GetBuiltinCategory(kScriptsCategory);
    ProfilerCategoryDescription__ description{};
    description.id = id;
    description.flags = category->flags.load(std::memory_order_relaxed);
    const ColorRGBA32& color = profiling::Category::CategoryColorToRGBAColor(category->GetColor());
    std::memcpy(&description.color, &color, sizeof(description.color));
    description.name = category->name;
    description.nameLength = static_cast<int32_t>(std::strlen(category->name));
    return description;
}

Marker* CreateMarker(const char* name, size_t length, uint16_t category, uint16_t flags)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return manager->GetOrCreateMarker(category, core::string_ref(name, length),
                                      static_cast<uint16_t>(flags | Marker::kScript));
}

void* CreateCounterValue(Marker** marker, const char* name, size_t length, uint16_t category, uint16_t markerFlags,
                         uint8_t dataType, uint8_t unit, int dataSize, uint16_t counterFlags)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager == nullptr)
    {
        if (marker != nullptr)
            *marker = nullptr;
        return nullptr;
    }
    return manager->CreateCounterData(
        marker, 0, category, core::string_ref(name, length), static_cast<uint16_t>(markerFlags | Marker::kScript),
        dataType, unit, static_cast<size_t>(dataSize > 0 ? dataSize : 0), counterFlags, nullptr, nullptr, nullptr);
}
} // namespace ProfilerUnsafeUtility_Bindings

InternalCallTable GetProfilerUnsafeUtilityBindings()
{
    return MakeInternalCallTable(kProfilerUnsafeUtilityBindings);
}

InternalCallTable GetMemoryProfilerBindings()
{
    return MakeInternalCallTable(kMemoryProfilerBindings);
}
