#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

namespace
{
using profiling::Marker;

std::vector<const Marker*> StaticMarkerList()
{
    std::vector<const Marker*> list;
    for (const Marker* marker = Marker::GetStaticMarkerListHead(); marker != nullptr;
         marker = static_cast<const Marker*>(marker->link))
        list.push_back(marker);
    return list;
}

TEST(Marker, ConstantMarkersEndTheStaticListInOrder)
{
    const std::vector<const Marker*> list = StaticMarkerList();
    const char* const expected[] = {
        "Profiler.FlushMemoryCounters", "Profiler.FlushFileIOCounters", "Profiler.FlushCountersWithFlushOnEndOfFrame",
        "Sampler.SetSamplersEnabled",   "GfxResource.Unregister",       "GfxResource.Register"};
    ASSERT_GE(list.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_STREQ(list[list.size() - 6 + i]->name, expected[i]);
    EXPECT_EQ(list.back(), &profiling::g_GfxResourceRegisterMarker);
}

TEST(Marker, StartUpMarkersArePrependedInConstructionOrder)
{
    const std::vector<const Marker*> list = StaticMarkerList();
    const Marker* const constructed[] = {
        &profiling::g_ObjectRegisterMarker, &profiling::g_ObjectUnregisterMarker, &profiling::g_UninitializedMarker,
        &profiling::g_MainThreadMarker,     &profiling::g_FlushCountersMarker,    &profiling::g_DefaultMarker,
        &profiling::g_ObjectSetNameMarker,  &profiling::g_FrameMetadataMarker,    &profiling::g_SessionMetadataMarker};
    for (size_t i = 0; i + 1 < std::size(constructed); ++i)
    {
        // The later one links to the earlier one.
        EXPECT_EQ(constructed[i + 1]->link, constructed[i]) << constructed[i + 1]->name;
    }
    EXPECT_NE(std::find(list.begin(), list.end(), constructed[0]), list.end());
}

struct MetadataRow
{
    const Marker* marker;
    const char* name;
    uint16_t category;
    uint16_t flags;
    std::vector<std::string> metadata; // "name:type:unit"
};

std::vector<std::string> DescribeMetadata(const Marker* marker)
{
    std::vector<std::string> out;
    for (const Marker::MetadataDesc* desc = marker->metadata; desc != nullptr; desc = desc->next)
        out.push_back(std::string(desc->name) + ":" + std::to_string(desc->type) + ":" + std::to_string(desc->unit));
    return out;
}

TEST(Marker, BuiltinStaticMarkersCarryTheirCategoryFlagsAndMetadata)
{
    const MetadataRow rows[] = {
        {&profiling::g_FlushMemoryCountersMarker, "Profiler.FlushMemoryCounters", 19, 0, {}},
        {&profiling::g_FlushCountersWithFlushOnEndOfFrameMarker,
         "Profiler.FlushCountersWithFlushOnEndOfFrame",
         19,
         0,
         {"Count:2:3"}},
        {&profiling::g_SetSamplersEnabledMarker, "Sampler.SetSamplersEnabled", 16, 0, {}},
        {&profiling::g_GfxResourceUnregisterMarker, "GfxResource.Unregister", 15, 0x1000, {"GfxResourceId:5:0"}},
        {&profiling::g_GfxResourceRegisterMarker,
         "GfxResource.Register",
         15,
         0x1000,
         {"GfxResourceId:5:0", "RootId:5:0"}},
        {&profiling::g_ObjectRegisterMarker,
         "Object.Register",
         15,
         0x1000,
         {"Object:1:0", "RuntimeTypeIndex:3:0", "RootId:5:0"}},
        {&profiling::g_ObjectUnregisterMarker, "Object.Unregister", 15, 0x1000, {"Object:1:0"}},
        {&profiling::g_UninitializedMarker, "<Uninitialized ProfilerMarker>", 24, 0x8, {}},
        {&profiling::g_MainThreadMarker, "Main Thread", 24, 0x8, {}},
        {&profiling::g_FlushCountersMarker, "Profiler.FlushCounters", 19, 0, {}},
        {&profiling::g_DefaultMarker, "Profiler.Default", 24, 0x2, {"Object:2:0", "Name:8:0", "Category:3:0"}},
        {&profiling::g_ObjectSetNameMarker, "Object.SetName", 15, 0x1000, {"InstanceId:1:0", "Name:8:0"}},
        {&profiling::g_FrameMetadataMarker, "Profiler.FrameMetadata", 24, 0, {"Id:11:0", "Tag:2:0", "Data:11:0"}},
        {&profiling::g_SessionMetadataMarker, "Profiler.SessionMetadata", 24, 0, {"Id:11:0", "Tag:2:0", "Data:11:0"}},
    };
    for (const MetadataRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.marker->name, row.name);
        EXPECT_EQ(row.marker->categoryId, row.category);
        EXPECT_EQ(row.marker->flags.load(), row.flags);
        EXPECT_EQ(DescribeMetadata(row.marker), row.metadata);
    }
}

TEST(Marker, AddMetadataParamAppendsAtTheEnd)
{
    Marker marker(Marker::kRecord, 16, "Test.Metadata", 0, nullptr, nullptr);
    Marker::MetadataDesc first{nullptr, kOxlenProfilerMarkerDataTypeInt32, 0, "First"};
    Marker::MetadataDesc second{nullptr, kOxlenProfilerMarkerDataTypeFloat, 0, "Second"};
    marker.AddMetadataParam(&first);
    marker.AddMetadataParam(&second);
    EXPECT_EQ(DescribeMetadata(&marker), (std::vector<std::string>{"First:2:0", "Second:6:0"}));
}

// A marker whose static constructor has not run yet is zero-filled storage: sampling it must
// neither crash nor call anything.
TEST(Marker, ZeroFilledMarkerSamplesNothing)
{
    alignas(Marker) static unsigned char storage[sizeof(Marker)];
    memset(storage, 0, sizeof(storage));
    Marker* marker = reinterpret_cast<Marker*>(storage);
    profiler_begin(marker);
    const uint64_t size = 64;
    const ProfilerMarkerData value = {kOxlenProfilerMarkerDataTypeInt64, {}, sizeof(size), &size};
    profiler_emit(marker, kOxlenProfilerMarkerEventTypeBegin, 1, &value);
    profiler_end(marker);
    profiler_end(marker);
    profiler_sample(marker);
    profiler_gpu_begin(marker, 1);
    profiler_gpu_end(marker, 2);
    EXPECT_EQ(marker->callbacks.load(), nullptr);
}

// Static storage that a test constructs a static marker into: it joins the static list for good.
template <int N>
Marker* ConstructStaticMarker(uint16_t category, const char* name)
{
    alignas(Marker) static unsigned char storage[sizeof(Marker)];
    return new (storage) Marker(category, name, 0);
}

TEST(Marker, StaticMarkerBuiltBeforeTheRegistryGetsItsIdWhenTheRegistryStarts)
{
    ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    Marker* marker = ConstructStaticMarker<0>(16, "Test.BeforeRegistry");
    EXPECT_EQ(marker->id, Marker::kInvalidId);
    EXPECT_EQ(Marker::GetStaticMarkerListHead(), marker);

    profiling::ProfilerManager::Initialize();
    EXPECT_NE(marker->id, Marker::kInvalidId);
    EXPECT_EQ(profiling::GetProfilerManagerPtr()->GetMarker(16, "Test.BeforeRegistry"), marker);
    const uint32_t id = marker->id;
    profiling::ProfilerManager::Shutdown();
    EXPECT_EQ(marker->id, id) << "static markers keep their ids after shutdown";
}

TEST_F(ProfilerTest, StaticMarkerBuiltWhileTheRegistryExistsHasItsIdAtOnce)
{
    Marker* marker = ConstructStaticMarker<1>(16, "Test.AfterRegistry");
    EXPECT_NE(marker->id, Marker::kInvalidId);
    EXPECT_EQ(manager->GetMarker(16, "Test.AfterRegistry"), marker);
    EXPECT_EQ(Marker::GetStaticMarkerListHead(), marker);
}

TEST_F(ProfilerTest, EveryStaticMarkerIsRegisteredWithADenseId)
{
    std::set<uint32_t> ids;
    for (const Marker* marker = Marker::GetStaticMarkerListHead(); marker != nullptr;
         marker = static_cast<const Marker*>(marker->link))
    {
        ASSERT_NE(marker->id, Marker::kInvalidId) << marker->name;
        EXPECT_EQ(manager->GetMarker(marker->categoryId, marker->name)->id, marker->id);
        ids.insert(marker->id);
    }
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*ids.begin(), 0u);
    EXPECT_EQ(*ids.rbegin() + 1, ids.size()) << "ids are dense";
}
} // namespace
