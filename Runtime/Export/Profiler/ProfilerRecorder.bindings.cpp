#include "Runtime/Export/Profiler/ProfilerRecorder.bindings.h"

#include <algorithm>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Profiler/ProfilerRecorderProxy.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
using profiling::Marker;
using profiling::ProfilerManager;
using profiling::ProfilerRecorder;
using profiling::ProfilerRecorderProxy;

enum ControlOption
{
    kControlStart = 0,
    kControlStop = 1,
    kControlReset = 2,
    kControlRelease = 4,
    kControlSetFilterToCurrentThread = 5,
    kControlSetToCollectFromAllThreads = 6,
};

enum CountOption
{
    kCountCount = 0,
    kCountCapacity = 1,
};

// The managed struct that holds a recorder's address (null for none).
struct ProfilerRecorder__
{
    ProfilerRecorder* recorder;
};

// The managed struct that holds a marker's address, all bits set for none.
struct ProfilerRecorderHandle__
{
    uint64_t handle;
};

// static ProfilerRecorder ProfilerRecorder.Create(ProfilerRecorderHandle statName, int maxSampleCount,
// ProfilerRecorderOptions options)
void ProfilerRecorder_CUSTOM_Create_Injected(const ProfilerRecorderHandle__& statName, int maxSampleCount,
                                             uint32_t options, ProfilerRecorder__& ret)
{
    ScriptingExceptionPtr exception;
    ret.recorder = ProfilerRecorder_Bindings::Create(statName.handle, maxSampleCount, options, &exception);
    RaiseIfSet(exception);
}

void ProfilerRecorder_CUSTOM_Control_Injected(const ProfilerRecorder__& self, int options)
{
    ProfilerRecorder_Bindings::Control(self.recorder, options);
}

// Reads of a null recorder answer zeros; the managed side checks validity first.
template <typename T, typename Read>
T ReadRecorder(const ProfilerRecorder__& self, Read&& read)
{
    return self.recorder != nullptr ? read(*self.recorder) : T();
}

uint8_t ProfilerRecorder_CUSTOM_GetValueUnitType_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<uint8_t>(self, [](ProfilerRecorder& r) { return r.GetValueUnit(); });
}

uint8_t ProfilerRecorder_CUSTOM_GetValueDataType_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<uint8_t>(self, [](ProfilerRecorder& r) { return r.GetValueType(); });
}

int64_t ProfilerRecorder_CUSTOM_GetCurrentValue_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<int64_t>(self, [](ProfilerRecorder& r) { return r.GetCurrent<int64_t>(); });
}

double ProfilerRecorder_CUSTOM_GetCurrentValueAsDouble_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<double>(self, [](ProfilerRecorder& r) { return r.GetCurrent<double>(); });
}

int64_t ProfilerRecorder_CUSTOM_GetLastValue_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<int64_t>(self, [](ProfilerRecorder& r) { return r.GetLast<int64_t>(); });
}

double ProfilerRecorder_CUSTOM_GetLastValueAsDouble_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<double>(self, [](ProfilerRecorder& r) { return r.GetLast<double>(); });
}

int ProfilerRecorder_CUSTOM_GetCount_Injected(const ProfilerRecorder__& self, int countOptions)
{
    return ReadRecorder<int>(self,
                             [&](ProfilerRecorder& r)
                             {
                                 if (countOptions == kCountCount)
                                     return static_cast<int>(r.GetCount());
                                 return countOptions == kCountCapacity ? static_cast<int>(r.GetCapacity()) : 0;
                             });
}

// A stopwatch has no marker and a precreated marker is not defined yet: neither is valid.
unsigned char ProfilerRecorder_CUSTOM_GetValid_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<bool>(self, [](ProfilerRecorder& r)
                              { return r.GetMarker() != nullptr && !r.GetMarker()->HasAnyFlag(Marker::kPrecreated); })
               ? 1
               : 0;
}

unsigned char ProfilerRecorder_CUSTOM_GetWrapped_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<bool>(self, [](ProfilerRecorder& r) { return r.IsWrapped(); }) ? 1 : 0;
}

unsigned char ProfilerRecorder_CUSTOM_GetRunning_Injected(const ProfilerRecorder__& self)
{
    return ReadRecorder<bool>(self, [](ProfilerRecorder& r) { return r.IsRunning(); }) ? 1 : 0;
}

void ProfilerRecorder_CUSTOM_GetSampleInternal_Injected(const ProfilerRecorder__& self, int index,
                                                        ProfilerRecorderSample__& ret)
{
    ScriptingExceptionPtr exception;
    ret = ProfilerRecorderSample__{};
    if (self.recorder != nullptr)
        ret = ProfilerRecorder_Bindings::GetSampleInternal(*self.recorder, index, &exception);
    RaiseIfSet(exception);
}

void ProfilerRecorder_CUSTOM_CopyTo_List_Injected(const ProfilerRecorder__& self,
                                                  ScriptingBackendNativeObjectPtrOpaque* outSamples,
                                                  unsigned char reset)
{
    ScriptingExceptionPtr exception;
    if (outSamples == nullptr)
        exception = Scripting::CreateArgumentNullException("outSamples");
    else if (self.recorder != nullptr)
        ProfilerRecorder_Bindings::CopyTo_List(*self.recorder, ScriptingObjectPtr(outSamples), reset != 0);
    RaiseIfSet(exception);
}

int ProfilerRecorder_CUSTOM_CopyTo_Pointer_Injected(const ProfilerRecorder__& self, ProfilerRecorderSample__* dest,
                                                    int destSize, unsigned char reset)
{
    if (self.recorder == nullptr || dest == nullptr)
        return 0;
    return ProfilerRecorder_Bindings::CopyTo(*self.recorder, dest, destSize, reset != 0);
}

// static void ProfilerRecorderHandle.GetAvailable(List<ProfilerRecorderHandle> outRecorderHandleList)
void ProfilerRecorderHandle_CUSTOM_GetAvailable(ScriptingBackendNativeObjectPtrOpaque* outRecorderHandleList)
{
    ScriptingExceptionPtr exception;
    if (outRecorderHandleList == nullptr)
        exception = Scripting::CreateArgumentNullException("outRecorderHandleList");
    else
        ProfilerRecorderHandle_Bindings::GetAvailable(ScriptingObjectPtr(outRecorderHandleList));
    RaiseIfSet(exception);
}

// static ProfilerRecorderHandle ProfilerRecorderHandle.GetByName(ProfilerCategory category, string statName)
void ProfilerRecorderHandle_CUSTOM_GetByName_Injected(const uint16_t& category,
                                                      ScriptingBackendNativeStringPtrOpaque* statName_,
                                                      ProfilerRecorderHandle__& ret)
{
    Marshalling::StringMarshaller statName(statName_);
    const core::string& name = statName;
    ret.handle = ProfilerRecorderHandle_Bindings::GetByName(category, name.c_str(), name.size());
}

void ProfilerRecorderHandle_CUSTOM_GetByName__Unmanaged_Injected(const uint16_t& category, const char* statName,
                                                                 int statNameLen, ProfilerRecorderHandle__& ret)
{
    ret.handle = ProfilerRecorderHandle_Bindings::GetByName(category, statName, statNameLen > 0 ? statNameLen : 0);
}

// A UTF-16 name that does not convert names no marker.
void ProfilerRecorderHandle_CUSTOM_GetByName_Unsafe_Injected(const uint16_t& category, const uint16_t* statName,
                                                             int statNameLen, ProfilerRecorderHandle__& ret)
{
    core::string name(kMemTempAlloc);
    if (statNameLen < 0 || !ConvertUTF16toUTF8(statName, static_cast<size_t>(statNameLen), name))
        ret.handle = ProfilerRecorderProxy::kInvalidHandle;
    else
        ret.handle = ProfilerRecorderHandle_Bindings::GetByName(category, name.c_str(), name.size());
}

void ProfilerRecorderHandle_CUSTOM_GetDescriptionInternal_Injected(const ProfilerRecorderHandle__& handle,
                                                                   ProfilerRecorderDescription__& ret)
{
    ret = ProfilerRecorderHandle_Bindings::GetDescriptionInternal(handle.handle);
}

const InternalCallEntry kProfilerRecorderBindings[] = {
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::Create_Injected", ProfilerRecorder_CUSTOM_Create_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::Control_Injected", ProfilerRecorder_CUSTOM_Control_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetValueUnitType_Injected",
                        ProfilerRecorder_CUSTOM_GetValueUnitType_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetValueDataType_Injected",
                        ProfilerRecorder_CUSTOM_GetValueDataType_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetCurrentValue_Injected",
                        ProfilerRecorder_CUSTOM_GetCurrentValue_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetCurrentValueAsDouble_Injected",
                        ProfilerRecorder_CUSTOM_GetCurrentValueAsDouble_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetLastValue_Injected",
                        ProfilerRecorder_CUSTOM_GetLastValue_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetLastValueAsDouble_Injected",
                        ProfilerRecorder_CUSTOM_GetLastValueAsDouble_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetCount_Injected",
                        ProfilerRecorder_CUSTOM_GetCount_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetValid_Injected",
                        ProfilerRecorder_CUSTOM_GetValid_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetWrapped_Injected",
                        ProfilerRecorder_CUSTOM_GetWrapped_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetRunning_Injected",
                        ProfilerRecorder_CUSTOM_GetRunning_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::GetSampleInternal_Injected",
                        ProfilerRecorder_CUSTOM_GetSampleInternal_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::CopyTo_List_Injected",
                        ProfilerRecorder_CUSTOM_CopyTo_List_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.ProfilerRecorder::CopyTo_Pointer_Injected",
                        ProfilerRecorder_CUSTOM_CopyTo_Pointer_Injected),
};

const InternalCallEntry kProfilerRecorderHandleBindings[] = {
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::GetAvailable",
                        ProfilerRecorderHandle_CUSTOM_GetAvailable),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::GetByName_Injected",
                        ProfilerRecorderHandle_CUSTOM_GetByName_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::GetByName__Unmanaged_Injected",
                        ProfilerRecorderHandle_CUSTOM_GetByName__Unmanaged_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::GetByName_Unsafe_Injected",
                        ProfilerRecorderHandle_CUSTOM_GetByName_Unsafe_Injected),
    OXLEN_INTERNAL_CALL("Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle::GetDescriptionInternal_Injected",
                        ProfilerRecorderHandle_CUSTOM_GetDescriptionInternal_Injected),
};

ProfilerRecorderSample__ ManagedSample(const ProfilerRecorder& recorder, uint32_t position)
{
    const ProfilerRecorder::Sample& sample = recorder.GetSample(position);
    return ProfilerRecorderSample__{ProfilerRecorder::ToNumber<int64_t>(sample.value, recorder.GetValueType()),
                                    static_cast<int64_t>(sample.count), 0};
}

// The list resized to `count` elements of `size` bytes; where they go (null for none).
void* ListElements(ScriptingObjectPtr list, ScriptingClassPtr elementClass, size_t size, uint32_t count)
{
    ScriptingArrayPtr items = ResizeManagedList(list, elementClass, size, count);
    return count != 0 ? scripting_array_element_ptr(items, 0, int(size)) : nullptr;
}
} // namespace


namespace ProfilerRecorder_Bindings
{
ProfilerRecorder* Create(uint64_t handle, int capacity, uint32_t options, ScriptingExceptionPtr* exception)
{
    const char* message = nullptr;
    ProfilerRecorder* recorder =
        ProfilerRecorderProxy::Create(handle, static_cast<uint32_t>(std::max(capacity, 0)), options, &message);
    if (message != nullptr)
        *exception = Scripting::CreateNotSupportedException("%s", message);
    return recorder;
}

void Control(ProfilerRecorder* recorder, int control)
{
    if (recorder == nullptr)
        return;
    switch (control)
    {
        case kControlStart:
            recorder->Start();
            break;
        case kControlStop:
            recorder->Stop();
            break;
        case kControlReset:
            recorder->Stop();
            recorder->Reset();
            break;
        case kControlRelease:
            if (ProfilerManager* manager = profiling::GetProfilerManagerPtr())
                manager->DisposeProfilerRecorder(recorder);
            break;
        case kControlSetFilterToCurrentThread:
            recorder->FilterToCurrentThread();
            break;
        case kControlSetToCollectFromAllThreads:
            recorder->CollectFromAllThreads();
            break;
        default:
            break;
    }
}

ProfilerRecorderSample__ GetSampleInternal(ProfilerRecorder& recorder, int index, ScriptingExceptionPtr* exception)
{
    const uint32_t capacity = recorder.GetCapacity();
    if (index < 0 || static_cast<uint32_t>(index) >= capacity)
    {
        *exception = Scripting::CreateOutOfRangeException("index %d must be in range from 0 to %d (Capacity)", index,
                                                          static_cast<int>(capacity));
        return ProfilerRecorderSample__{};
    }
    const uint64_t written = recorder.GetWriteIndex();
    if (!recorder.IsWrapped() && static_cast<uint64_t>(index) >= written)
    {
        *exception = Scripting::CreateOutOfRangeException("index %d must be in range from 0 to %d (Count)", index,
                                                          static_cast<int>(written));
        return ProfilerRecorderSample__{};
    }
    return ManagedSample(recorder, static_cast<uint32_t>(index));
}

int CopyTo(ProfilerRecorder& recorder, ProfilerRecorderSample__* destination, int count, bool reset)
{
    const uint32_t copied = std::min(recorder.GetCount(), static_cast<uint32_t>(std::max(count, 0)));
    for (uint32_t i = 0; i < copied; ++i)
        destination[i] = ManagedSample(recorder, i);
    if (reset)
        recorder.Reset();
    return static_cast<int>(copied);
}

void CopyTo_List(ProfilerRecorder& recorder, ScriptingObjectPtr list, bool reset)
{
    const uint32_t count = recorder.GetCount();
    ScriptingClassPtr sampleClass = scripting_class_from_fullname(
        ProfilerRecorderSample__::kAssembly, ProfilerRecorderSample__::kNamespace, ProfilerRecorderSample__::kName);
    auto* samples = static_cast<ProfilerRecorderSample__*>(
        ListElements(list, sampleClass, sizeof(ProfilerRecorderSample__), count));
    CopyTo(recorder, samples, static_cast<int>(count), reset);
}
} // namespace ProfilerRecorder_Bindings

namespace ProfilerRecorderHandle_Bindings
{
void GetAvailable(ScriptingObjectPtr list)
{
    dynamic_array<Marker*> markers(kMemTempAlloc);
    if (ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        manager->GetMarkers(markers);
    auto* handles = static_cast<uint64_t*>(ListElements(list, GetCommonScriptingClasses().uInt64, sizeof(uint64_t),
                                                             static_cast<uint32_t>(markers.size())));
    for (size_t i = 0; i < markers.size(); ++i)
        handles[i] = reinterpret_cast<uintptr_t>(markers[i]);
}

uint64_t GetByName(uint16_t category, const char* name, size_t length)
{
    ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager == nullptr)
        return ProfilerRecorderProxy::kInvalidHandle;
    return reinterpret_cast<uintptr_t>(
        manager->GetOrCreateMarker(category, core::string_ref(name, length), Marker::kPrecreated));
}

ProfilerRecorderDescription__ GetDescriptionInternal(uint64_t handle)
{
    ProfilerRecorderDescription__ description{};
    const Marker* marker = reinterpret_cast<const Marker*>(static_cast<uintptr_t>(handle));
    if (handle == ProfilerRecorderProxy::kInvalidHandle || marker == nullptr)
        return description;
    description.category = marker->categoryId;
    description.flags = marker->flags.load(std::memory_order_acquire);
    if (marker->HasAnyFlag(Marker::kCounter))
    {
        description.dataType = marker->metadata != nullptr ? marker->metadata->type : kOxlenProfilerMarkerDataTypeInt32;
        description.unit = marker->metadata != nullptr ? marker->metadata->unit : kOxlenProfilerMarkerDataUnitUndefined;
    }
    else
    {
        description.dataType = kOxlenProfilerMarkerDataTypeInt64;
        description.unit = kOxlenProfilerMarkerDataUnitTimeNanoseconds;
    }
    description.name = marker->name;
    description.nameLength = static_cast<int32_t>(strlen(marker->name));
    return description;
}
} // namespace ProfilerRecorderHandle_Bindings

InternalCallTable GetProfilerRecorderBindings()
{
    return MakeInternalCallTable(kProfilerRecorderBindings);
}

InternalCallTable GetProfilerRecorderHandleBindings()
{
    return MakeInternalCallTable(kProfilerRecorderHandleBindings);
}
