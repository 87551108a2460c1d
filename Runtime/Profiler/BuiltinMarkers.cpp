#include "Runtime/Profiler/BuiltinMarkers.h"

namespace profiling
{
namespace
{
typedef Marker::MetadataDesc Desc;

constexpr uint8_t kUndefined = kOxlenProfilerMarkerDataUnitUndefined;

// Description records are mutable: the registry may relink a marker's metadata list.
constinit Desc s_CountDesc{nullptr, kOxlenProfilerMarkerDataTypeInt32, kOxlenProfilerMarkerDataUnitCount, "Count"};
constinit Desc s_GfxUnregisterIdDesc{nullptr, kOxlenProfilerMarkerDataTypeUInt64, kUndefined, "GfxResourceId"};
constinit Desc s_GfxRegisterRootDesc{nullptr, kOxlenProfilerMarkerDataTypeUInt64, kUndefined, "RootId"};
constinit Desc s_GfxRegisterIdDesc{&s_GfxRegisterRootDesc, kOxlenProfilerMarkerDataTypeUInt64, kUndefined,
                                   "GfxResourceId"};

constinit Desc s_ObjectRegisterRootDesc{nullptr, kOxlenProfilerMarkerDataTypeUInt64, kUndefined, "RootId"};
constinit Desc s_ObjectRegisterTypeDesc{&s_ObjectRegisterRootDesc, kOxlenProfilerMarkerDataTypeUInt32, kUndefined,
                                        "RuntimeTypeIndex"};
constinit Desc s_ObjectRegisterObjectDesc{&s_ObjectRegisterTypeDesc, kOxlenProfilerMarkerDataTypeInstanceId, kUndefined,
                                          "Object"};
constinit Desc s_ObjectUnregisterObjectDesc{nullptr, kOxlenProfilerMarkerDataTypeInstanceId, kUndefined, "Object"};
constinit Desc s_DefaultCategoryDesc{nullptr, kOxlenProfilerMarkerDataTypeUInt32, kUndefined, "Category"};
constinit Desc s_DefaultNameDesc{&s_DefaultCategoryDesc, kOxlenProfilerMarkerDataTypeString, kUndefined, "Name"};
constinit Desc s_DefaultObjectDesc{&s_DefaultNameDesc, kOxlenProfilerMarkerDataTypeInt32, kUndefined, "Object"};
constinit Desc s_SetNameNameDesc{nullptr, kOxlenProfilerMarkerDataTypeString, kUndefined, "Name"};
constinit Desc s_SetNameIdDesc{&s_SetNameNameDesc, kOxlenProfilerMarkerDataTypeInstanceId, kUndefined, "InstanceId"};
constinit Desc s_FrameDataDesc{nullptr, kOxlenProfilerMarkerDataTypeBlob8, kUndefined, "Data"};
constinit Desc s_FrameTagDesc{&s_FrameDataDesc, kOxlenProfilerMarkerDataTypeInt32, kUndefined, "Tag"};
constinit Desc s_FrameIdDesc{&s_FrameTagDesc, kOxlenProfilerMarkerDataTypeBlob8, kUndefined, "Id"};
constinit Desc s_SessionDataDesc{nullptr, kOxlenProfilerMarkerDataTypeBlob8, kUndefined, "Data"};
constinit Desc s_SessionTagDesc{&s_SessionDataDesc, kOxlenProfilerMarkerDataTypeInt32, kUndefined, "Tag"};
constinit Desc s_SessionIdDesc{&s_SessionTagDesc, kOxlenProfilerMarkerDataTypeBlob8, kUndefined, "Id"};

constexpr uint16_t kGfxResourceMarkerFlags = 0x1000;
constexpr uint16_t kObjectMarkerFlags = 0x1000;
constexpr uint16_t kThreadMarkerFlags = 0x8;
} // namespace

// The list runs from g_FlushMemoryCountersMarker to g_GfxResourceRegisterMarker.
constinit Marker g_GfxResourceRegisterMarker(Marker::kRecord, kProfilerCategoryLoading, "GfxResource.Register",
                                             kGfxResourceMarkerFlags, &s_GfxRegisterIdDesc, nullptr);
constinit Marker g_GfxResourceUnregisterMarker(Marker::kRecord, kProfilerCategoryLoading, "GfxResource.Unregister",
                                               kGfxResourceMarkerFlags, &s_GfxUnregisterIdDesc,
                                               &g_GfxResourceRegisterMarker);
constinit Marker g_SetSamplersEnabledMarker(Marker::kRecord, kProfilerCategoryOther, "Sampler.SetSamplersEnabled", 0,
                                            nullptr, &g_GfxResourceUnregisterMarker);
constinit Marker g_FlushCountersWithFlushOnEndOfFrameMarker(Marker::kRecord, kProfilerCategoryOverhead,
                                                            "Profiler.FlushCountersWithFlushOnEndOfFrame", 0,
                                                            &s_CountDesc, &g_SetSamplersEnabledMarker);
constinit Marker g_FlushFileIOCountersMarker(Marker::kRecord, kProfilerCategoryOverhead, "Profiler.FlushFileIOCounters",
                                             0, nullptr, &g_FlushCountersWithFlushOnEndOfFrameMarker);
constinit Marker g_FlushMemoryCountersMarker(Marker::kRecord, kProfilerCategoryOverhead, "Profiler.FlushMemoryCounters",
                                             0, nullptr, &g_FlushFileIOCountersMarker);

namespace detail
{
constinit std::atomic<Marker*> g_StaticMarkerListHead{&g_FlushMemoryCountersMarker};
} // namespace detail

// Each of these is prepended to the list when constructed, in this order.
Marker g_ObjectRegisterMarker(kProfilerCategoryLoading, "Object.Register", kObjectMarkerFlags,
                              &s_ObjectRegisterObjectDesc);
Marker g_ObjectUnregisterMarker(kProfilerCategoryLoading, "Object.Unregister", kObjectMarkerFlags,
                                &s_ObjectUnregisterObjectDesc);
Marker g_UninitializedMarker(kProfilerCategoryInternal, "<Uninitialized ProfilerMarker>", kThreadMarkerFlags);
Marker g_MainThreadMarker(kProfilerCategoryInternal, "Main Thread", kThreadMarkerFlags);
Marker g_FlushCountersMarker(kProfilerCategoryOverhead, "Profiler.FlushCounters", 0);
Marker g_DefaultMarker(kProfilerCategoryInternal, "Profiler.Default", Marker::kScript, &s_DefaultObjectDesc);
Marker g_ObjectSetNameMarker(kProfilerCategoryLoading, "Object.SetName", kObjectMarkerFlags, &s_SetNameIdDesc);
Marker g_FrameMetadataMarker(kProfilerCategoryInternal, "Profiler.FrameMetadata", 0, &s_FrameIdDesc);
Marker g_SessionMetadataMarker(kProfilerCategoryInternal, "Profiler.SessionMetadata", 0, &s_SessionIdDesc);
} // namespace profiling
