// Captures as the reader sees them: which entries each capture flag brings, the native allocation
// sections against the memory manager at that moment, the stream out and back in, and streams that
// carry managed and native data or are broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotCustomAllocator.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"
#include "Modules/Profiler/MemorySnapshot/ProfileTargetRecords.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotReader.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotTestSupport.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
using namespace memoryprofiling;
using namespace profiling::memory;
using snapshottest::Snapshot;
using snapshottest::StreamBuilder;

constexpr std::chrono::seconds kProcessDeadline(120);

class MemorySnapshotProcessTest : public snapshottest::SnapshotFolderTest
{
protected:
    // A capture straight into a file, working under its own snapshot allocator like an operation.
    Snapshot CaptureDirect(uint32_t flags, const std::string& name = "direct.snap")
    {
        MemorySnapshotCustomAllocator custom;
        CreateCustomAllocator(custom, kMemMemoryProfiler);
        {
            MemorySnapshotFileWriter writer(custom.label, 4096);
            EXPECT_TRUE(writer.OpenFile(core::string(Path(name).c_str()), nullptr));
            MemorySnapshotProcess process(custom.label, flags, writer);
            dynamic_array<uint8_t> metadata(custom.label);
            metadata.push_back(7);
            metadata.push_back(8);
            EXPECT_TRUE(process.Process(metadata));
            EXPECT_FALSE(process.HasFailed());
            EXPECT_TRUE(writer.Close());
        }
        DestroyCustomAllocator(custom, kMemMemoryProfiler);
        return snapshottest::ReadSnapshotFile(Path(name));
    }

    // The stream a capture sends to the tool, in flushes of at most `bufferSize` bytes.
    struct SentStream
    {
        std::string bytes;
        // Flushes made while the heaps were being walked.
        int flushesDuringWalk = 0;
    };
    static void Send(const void* data, size_t size, void* user)
    {
        SentStream& sent = *static_cast<SentStream*>(user);
        sent.bytes.append(static_cast<const char*>(data), size);
        if (MemorySnapshotProcess::s_CaptureInstance != nullptr)
            ++sent.flushesDuringWalk;
    }
    std::string CaptureStream(uint32_t flags, size_t bufferSize = 65536)
    {
        SentStream stream;
        MemorySnapshotCustomAllocator custom;
        CreateCustomAllocator(custom, kMemMemoryProfiler);
        {
            BufferSerializeState output(bufferSize, custom.label, &Send, &stream);
            MemorySnapshotProcess process(custom.label);
            dynamic_array<uint8_t> metadata(custom.label);
            process.RunSerialization(output, flags, metadata);
            EXPECT_FALSE(process.HasFailed());
        }
        DestroyCustomAllocator(custom, kMemMemoryProfiler);
        // Sending allocates under the connection's labels, which wait while the heaps are locked.
        EXPECT_EQ(stream.flushesDuringWalk, 0);
        return stream.bytes;
    }

    Snapshot ReadStreamIntoFile(const std::string& stream, bool expectFailure, const std::string& name = "in.snap")
    {
        return snapshottest::StreamToFile(stream, Path(name), expectFailure);
    }

    static std::set<uint32_t> TypesPresent(const Snapshot& snapshot)
    {
        std::set<uint32_t> types;
        for (const auto& chapter : snapshot.chapters)
            types.insert(chapter.first);
        return types;
    }
};

// The allocators a capture reports, with its own snapshot allocator (gone since) after the list.
std::vector<std::string> ExpectedAllocatorNames()
{
    MemoryManager* manager = GetMemoryManagerPtr();
    std::vector<std::string> names;
    for (int i = 0; i < manager->GetAllocatorCount(); ++i)
    {
        if (BaseAllocator* allocator = manager->GetAllocatorAtIndex(i))
            names.push_back(allocator->GetName());
    }
    names.push_back("Memory Profiler Snapshot TSLA");
    for (BaseAllocator* allocator :
         {manager->GetSystemAllocator(), manager->GetSharedBucketAllocator(), manager->GetProfilerBucketAllocator()})
    {
        if (allocator != nullptr)
            names.push_back(allocator->GetName());
    }
    return names;
}

uint64_t RootId(AllocationRootWithSalt root)
{
    return (uint64_t(root.m_Salt) << 32) + root.m_RootReferenceIndex + 1;
}
} // namespace

TEST_F(MemorySnapshotProcessTest, WithoutCaptureFlagsOnlyTheHeaderAndThePlatformSectionsAreWritten)
{
    LogCapture log;
    const Snapshot snapshot = CaptureDirect(0);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    const std::set<uint32_t> expected = {0, 1, 2, 3, 4, 59, 60, 83, 84, 85, 86, 87};
    EXPECT_EQ(TypesPresent(snapshot), expected);
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryVersion), 16u);
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryCaptureFlags), 0u);
    EXPECT_EQ(snapshot.Entry(kEntryMetadata), std::string("\x07\x08", 2));
    // Whole seconds of the engine's date-time ticks.
    EXPECT_EQ(snapshot.Value<int64_t>(kEntryCaptureTime) % 10000000, 0);
    const std::string runtime = snapshot.Entry(kEntryRuntimeInformation);
    ASSERT_EQ(runtime.size(), 24u);
    EXPECT_EQ(snapshottest::WordAt(runtime, 0), 8u);
    EXPECT_TRUE(log.Contains(LogType_Log, "MemoryCapture: Header Serialization : ") ||
                log.Contains(LogType_Debug, "MemoryCapture: Header Serialization : "));
    EXPECT_TRUE(log.Contains(LogType_Log, "MemoryCapture took: ") ||
                log.Contains(LogType_Debug, "MemoryCapture took: "));
}

TEST_F(MemorySnapshotProcessTest, TheProfileTargetRecordsDescribeThePlayer)
{
    const Snapshot snapshot = CaptureDirect(0);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    const std::string infoBytes = snapshot.Entry(kEntryProfileTargetInfo);
    ASSERT_EQ(infoBytes.size(), sizeof(ProfileTargetInfo));
    ProfileTargetInfo info;
    memcpy(&info, infoBytes.data(), sizeof(info));
    EXPECT_EQ(info.constantOne, 1u);
    EXPECT_EQ(info.graphicsDeviceType, 4u);
    const std::string version = OxlenVersion::kCurrentVersion.ToString().c_str();
    EXPECT_EQ(std::string(info.engineVersion, info.engineVersionLength), version.substr(0, 16));
    EXPECT_GT(info.timeSinceStartup, 0.0);

    const std::string statsBytes = snapshot.Entry(kEntryProfileTargetMemoryStats);
    ASSERT_EQ(statsBytes.size(), sizeof(ProfileTargetMemoryStats));
    ProfileTargetMemoryStats stats;
    memcpy(&stats, statsBytes.data(), sizeof(stats));
    EXPECT_EQ(stats.fragmentationBinCount, 32u);
    EXPECT_EQ(stats.tempAllocatorSize, GetMemoryManagerPtr()->GetTempAllocatorSize());
    // The committed figure is the sum of the regions the same capture lists.
    uint64_t regionBytes = 0;
    for (uint64_t size : snapshot.Values<uint64_t>(kEntrySystemMemoryRegionSize))
        regionBytes += size;
    EXPECT_EQ(stats.committedBytes, regionBytes);
    EXPECT_GT(stats.trackedUsedBytes, 0u);
}

TEST_F(MemorySnapshotProcessTest, SystemMemoryRegionsCoverTheProcessWithResidentPages)
{
    const Snapshot snapshot = CaptureDirect(0);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    const auto addresses = snapshot.Values<uint64_t>(kEntrySystemMemoryRegionAddress);
    const auto sizes = snapshot.Values<uint64_t>(kEntrySystemMemoryRegionSize);
    const auto resident = snapshot.Values<uint64_t>(kEntrySystemMemoryRegionResidentBytes);
    const auto types = snapshot.Values<uint16_t>(kEntrySystemMemoryRegionType);
    const auto names = snapshot.Entries(kEntrySystemMemoryRegionName);
    ASSERT_FALSE(addresses.empty());
    ASSERT_EQ(sizes.size(), addresses.size());
    ASSERT_EQ(names.size(), addresses.size());
    auto regionOf = [&](const void* pointer)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
        for (size_t i = 0; i < addresses.size(); ++i)
        {
            if (address >= addresses[i] && address - addresses[i] < sizes[i])
                return static_cast<int>(i);
        }
        return -1;
    };
    int local = 0;
    const int stack = regionOf(&local);
    ASSERT_GE(stack, 0);
    EXPECT_GT(resident[stack], 0u);
    // The engine library's code is a mapped file known by its path.
    const int code = regionOf(reinterpret_cast<const void*>(&GetProfileTargetInfo));
    ASSERT_GE(code, 0);
    EXPECT_EQ(types[code], kSystemMemoryRegionMappedFile);
    EXPECT_NE(names[code].find("liboxlen"), std::string::npos) << names[code];
}

TEST_F(MemorySnapshotProcessTest, NativeAllocationsMatchTheMemoryManagerAtThatMoment)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    void* video = OXLEN_MALLOC(kMemVideo, 12345);
    void* owner = OXLEN_MALLOC(kMemDefault, 4000);
    const AllocationRootWithSalt root = assign_allocation_root(owner, 4000, kMemDefault, "SnapshotTests", "Owner");
    ASSERT_FALSE(root.IsEmpty());

    // Sites and call stacks are never captured: flags 0x1C become 4.
    const Snapshot snapshot = CaptureDirect(0x1C);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryCaptureFlags), 4u);
    for (uint32_t type : {53u, 54u, 55u, 56u, 57u})
        EXPECT_FALSE(snapshot.Has(type)) << type;

    // Labels: all 166 by name, with their bytes and allocators.
    const auto labelNames = snapshot.Entries(kEntryMemoryLabelName);
    ASSERT_EQ(labelNames.size(), 166u);
    EXPECT_EQ(labelNames[kMemDefaultId], "Default");
    EXPECT_EQ(labelNames[kMemVideoId], "Video");
    const auto labelBytes = snapshot.Values<uint64_t>(kEntryMemoryLabelAllocatedBytes);
    ASSERT_EQ(labelBytes.size(), 166u);
    EXPECT_EQ(labelBytes[kMemVideoId], manager->GetAllocatedMemory(kMemVideo));
    EXPECT_GE(labelBytes[kMemVideoId], 12345u);
    const auto labelAllocators = snapshot.Values<uint32_t>(kEntryMemoryLabelAllocatorIdentifier);
    ASSERT_EQ(labelAllocators.size(), 166u);
    EXPECT_EQ(labelAllocators[kMemVideoId], manager->GetAllocator(kMemVideo)->GetAllocatorIdentifier());
    EXPECT_EQ(labelAllocators[kMemThreadId], manager->GetAllocator(kMemDefault)->GetAllocatorIdentifier());
    EXPECT_EQ(labelAllocators[kMemGfxThreadId], manager->GetAllocator(kMemGPUMemory)->GetAllocatorIdentifier());

    // Allocators: the manager's list (the snapshot's own custom allocator included), then the three others.
    const auto allocatorNames = snapshot.Entries(kEntryAllocatorName);
    EXPECT_EQ(allocatorNames, ExpectedAllocatorNames());
    const auto allocatorIds = snapshot.Values<uint32_t>(kEntryAllocatorIdentifier);
    const auto allocated = snapshot.Values<uint64_t>(kEntryAllocatorAllocatedBytes);
    ASSERT_EQ(allocatorIds.size(), allocatorNames.size());
    ASSERT_EQ(allocated.size(), allocatorNames.size());
    EXPECT_EQ(snapshot.Values<uint32_t>(kEntryAllocatorFlags), std::vector<uint32_t>(allocatorNames.size(), 0));
    const BaseAllocator* videoAllocator = manager->GetAllocator(kMemVideo);
    const auto videoPosition =
        std::find(allocatorIds.begin(), allocatorIds.end(), uint32_t(videoAllocator->GetAllocatorIdentifier()));
    ASSERT_NE(videoPosition, allocatorIds.end());
    EXPECT_EQ(allocated[videoPosition - allocatorIds.begin()], videoAllocator->GetAllocatedMemorySize());

    // Roots: the pseudo-root first, then ours with its size.
    const auto rootIds = snapshot.Values<uint64_t>(kEntryNativeRootReferenceId);
    const auto areas = snapshot.Entries(kEntryNativeRootAreaName);
    const auto objects = snapshot.Entries(kEntryNativeRootObjectName);
    const auto rootSizes = snapshot.Values<uint64_t>(kEntryNativeRootAccumulatedSize);
    ASSERT_FALSE(rootIds.empty());
    EXPECT_EQ(rootIds[0], 0u);
    EXPECT_EQ(areas[0], "System");
    EXPECT_EQ(objects[0], "ExecutableAndDlls");
    const auto ours = std::find(rootIds.begin(), rootIds.end(), RootId(root));
    ASSERT_NE(ours, rootIds.end());
    EXPECT_EQ(areas[ours - rootIds.begin()], "SnapshotTests");
    EXPECT_EQ(objects[ours - rootIds.begin()], "Owner");
    EXPECT_EQ(rootSizes[ours - rootIds.begin()], 4000u);

    // Regions nest under "Allocators"; every allocation lies in a region; counts add up.
    const auto regionNames = snapshot.Entries(kEntryNativeMemoryRegionName);
    const auto parents = snapshot.Values<int32_t>(kEntryNativeMemoryRegionParentIndex);
    const auto firsts = snapshot.Values<uint32_t>(kEntryNativeMemoryRegionFirstAllocationIndex);
    const auto counts = snapshot.Values<uint32_t>(kEntryNativeMemoryRegionAllocationCount);
    ASSERT_FALSE(regionNames.empty());
    EXPECT_EQ(regionNames[0], "Allocators");
    EXPECT_EQ(parents[0], -1);
    ASSERT_EQ(parents.size(), regionNames.size());
    ASSERT_EQ(counts.size(), regionNames.size());
    for (size_t i = 1; i < parents.size(); ++i)
    {
        ASSERT_GE(parents[i], 0);
        ASSERT_LT(size_t(parents[i]), i);
    }
    const auto blockAddresses = snapshot.Values<uint64_t>(kEntryNativeAllocationAddress);
    const auto blockSizes = snapshot.Values<uint64_t>(kEntryNativeAllocationSize);
    const auto blockRoots = snapshot.Values<uint64_t>(kEntryNativeAllocationRootReferenceId);
    const auto blockRegions = snapshot.Values<uint32_t>(kEntryNativeAllocationRegionIndex);
    EXPECT_EQ(counts[0], blockAddresses.size());
    EXPECT_EQ(blockRegions.size(), blockAddresses.size());
    EXPECT_EQ(snapshot.Count(kEntryNativeAllocationReserved), blockAddresses.size());
    for (size_t i = 0; i < blockRegions.size(); ++i)
    {
        const uint32_t region = blockRegions[i];
        ASSERT_LT(region, regionNames.size());
        ASSERT_GE(i, firsts[region]);
        ASSERT_LT(i, firsts[region] + counts[region]);
    }
    // The root's own block is walked and stamped with the root.
    auto holds = [&](size_t i, const void* pointer)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
        return address >= blockAddresses[i] && address - blockAddresses[i] < blockSizes[i];
    };
    bool ownerFound = false;
    for (size_t i = 0; i < blockAddresses.size(); ++i)
    {
        if (holds(i, owner))
        {
            ownerFound = true;
            EXPECT_EQ(blockRoots[i], RootId(root));
        }
    }
    EXPECT_TRUE(ownerFound);

    OXLEN_FREE(kMemDefault, owner);
    OXLEN_FREE(kMemVideo, video);
}

TEST_F(MemorySnapshotProcessTest, TheStreamToTheToolReadsBackIntoTheSameFile)
{
    // Tiny flushes: many would fall inside the heap walk, where the stream waits instead.
    const std::string stream = CaptureStream(0x7, 64);
    ASSERT_GT(stream.size(), 8u);
    EXPECT_EQ(snapshottest::WordAt(stream, 0), 0xFABCED01u);
    EXPECT_EQ(snapshottest::WordAt(stream, stream.size() - 4), 0x865EEAAFu);

    LogCapture log;
    const Snapshot streamed = ReadStreamIntoFile(stream, false);
    ASSERT_TRUE(streamed.Ok()) << streamed.error;
    const Snapshot direct = CaptureDirect(0x7);
    ASSERT_TRUE(direct.Ok()) << direct.error;
    EXPECT_EQ(TypesPresent(streamed), TypesPresent(direct));
    EXPECT_EQ(streamed.Value<uint32_t>(kEntryCaptureFlags), 7u);
    EXPECT_EQ(streamed.Entries(kEntryMemoryLabelName), direct.Entries(kEntryMemoryLabelName));
    EXPECT_EQ(streamed.Entries(kEntryAllocatorName), direct.Entries(kEntryAllocatorName));
    EXPECT_EQ(streamed.Entry(kEntryRuntimeInformation), direct.Entry(kEntryRuntimeInformation));
    EXPECT_EQ(streamed.Count(kEntryNativeAllocationRegionIndex), streamed.Count(kEntryNativeAllocationAddress));
    EXPECT_EQ(streamed.Values<uint32_t>(kEntryNativeMemoryRegionAllocationCount)[0],
              streamed.Count(kEntryNativeAllocationAddress));
}

TEST_F(MemorySnapshotProcessTest, AStreamWithManagedAndNativeObjectsBecomesTheirEntries)
{
    StreamBuilder s;
    s.Put(0xFABCED01u).Put(16u).Put(int64_t(1234));
    s.Put(uint64_t(3)).bytes.append("abc");
    s.Put(3u);
    // Managed heaps: one section; no stacks.
    s.Put(0x9111DAAAu).Put(1u).Put(uint64_t(0x1000)).Text("heap");
    s.Put(0x147358AAu).Put(0u);
    // Types: a class with two fields, an array of it, and a value type without fields.
    s.Put(0x4891AEFDu).Put(3u);
    s.Put(0u).Put(-1).Put(2u);
    s.Put(8).Put(1).Text("x").Put(uint8_t(0));
    s.Put(16).Put(0).Text("y").Put(uint8_t(1));
    s.Text("st").Text("Foo").Text("Asm").Put(uint64_t(0xAAAA)).Put(24u);
    s.Put(2u + (1u << 16)).Put(0).Text("Foo[]").Text("Asm").Put(uint64_t(0xBBBB)).Put(8u);
    s.Put(1u).Put(-1).Put(0u).Text("").Text("Empty").Text("Asm").Put(uint64_t(0xCCCC)).Put(4u);
    s.Put(0x3456132Cu).Put(2u).Put(uint64_t(0x10)).Put(uint64_t(0x20));
    // Native types, two objects (one with a reference and metadata), one scene.
    s.Put(0x78514753u).Put(1u).Put(0u).Put(-1).Text("Object");
    s.Put(0x6173FAFEu).Put(2u);
    s.Text("A").Put(5).Put(uint64_t(100)).Put(0).Put(0u).Put(2u).Put(uint64_t(0xA0)).Put(uint64_t(0)).Put(1);
    s.Put(1u).Put(5).Put(6).Put(0).Text("meta");
    s.Text("B").Put(6).Put(uint64_t(50)).Put(0).Put(0u).Put(0u).Put(uint64_t(0xB0)).Put(uint64_t(0)).Put(-1);
    s.Put(0u).Put(-1);
    s.Put(0x2913BEEFu).Put(1u).Text("S").Put(0).Text("Assets/S.scene").Text("sharedassets0").Put(0u).Put(1u).Put(6);
    s.Put(0x0183EFACu).Put(8u).Put(16u).Put(32u).Put(16u).Put(24u).Put(8u);
    s.Zeros(520).Zeros(264);
    s.Put(0x22030901u).Put(1u).Put(uint64_t(0x4000)).Put(uint64_t(0x1000)).Put(uint64_t(0x800)).Put(uint16_t(1));
    s.Text("/lib/x.so").Put(0x22030902u);
    s.Put(0x865EEAAFu);

    LogCapture log;
    const Snapshot snapshot = ReadStreamIntoFile(s.bytes, false);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.Value<int64_t>(kEntryCaptureTime), 1234);
    EXPECT_EQ(snapshot.Entry(kEntryMetadata), "abc");
    EXPECT_EQ(snapshot.Values<uint64_t>(kEntryManagedHeapSectionStart), std::vector<uint64_t>({0x1000}));
    EXPECT_EQ(snapshot.Entries(kEntryManagedHeapSectionBytes), std::vector<std::string>({"heap"}));
    EXPECT_FALSE(snapshot.Has(kEntryManagedStackStart));

    EXPECT_EQ(snapshot.Values<uint32_t>(kEntryManagedTypeFlags), std::vector<uint32_t>({0, 0x10002, 1}));
    EXPECT_EQ(snapshot.Values<int32_t>(kEntryManagedTypeBaseOrElementTypeIndex), std::vector<int32_t>({-1, 0, -1}));
    EXPECT_EQ(snapshot.Values<uint32_t>(kEntryManagedTypeIndex), std::vector<uint32_t>({0, 1, 2}));
    EXPECT_EQ(snapshot.Entries(kEntryManagedTypeName), std::vector<std::string>({"Foo", "Foo[]", "Empty"}));
    // Field numbers run over all types; an array and a type without fields have none.
    const auto fieldIndices = snapshot.Entries(kEntryManagedTypeFieldIndices);
    ASSERT_EQ(fieldIndices.size(), 3u);
    EXPECT_EQ(fieldIndices[0], std::string("\0\0\0\0\1\0\0\0", 8));
    EXPECT_EQ(fieldIndices[1], "");
    EXPECT_EQ(fieldIndices[2], "");
    EXPECT_EQ(snapshot.Entries(kEntryManagedTypeStaticFieldBytes), std::vector<std::string>({"st", "", ""}));
    EXPECT_EQ(snapshot.Entries(kEntryFieldName), std::vector<std::string>({"x", "y"}));
    EXPECT_EQ(snapshot.Values<uint8_t>(kEntryFieldIsStatic), std::vector<uint8_t>({0, 1}));
    EXPECT_EQ(snapshot.Values<uint64_t>(kEntryGCHandleTarget), std::vector<uint64_t>({0x10, 0x20}));

    EXPECT_EQ(snapshot.Entries(kEntryNativeTypeName), std::vector<std::string>({"Object"}));
    EXPECT_EQ(snapshot.Entries(kEntryNativeObjectName), std::vector<std::string>({"A", "B"}));
    EXPECT_EQ(snapshot.Values<int32_t>(kEntryNativeObjectGCHandleIndex), std::vector<int32_t>({1, -1}));
    EXPECT_EQ(snapshot.Values<uint32_t>(kEntryNativeObjectFlags), std::vector<uint32_t>({2, 0}));
    EXPECT_EQ(snapshot.Values<int32_t>(kEntryConnectionFrom), std::vector<int32_t>({5}));
    EXPECT_EQ(snapshot.Values<int32_t>(kEntryConnectionTo), std::vector<int32_t>({6}));
    // Only the object with metadata has an entry 82.
    EXPECT_EQ(snapshot.Values<int32_t>(kEntryNativeObjectMetadataIndex), std::vector<int32_t>({0, -1}));
    EXPECT_EQ(snapshot.Entries(kEntryNativeObjectMetadata), std::vector<std::string>({"meta"}));
    EXPECT_EQ(snapshot.Entries(kEntryScenePath), std::vector<std::string>({"Assets/S.scene"}));
    EXPECT_EQ(snapshot.Values<int32_t>(kEntrySceneRootTransformInstanceId), std::vector<int32_t>({6}));
    EXPECT_EQ(snapshot.Entries(kEntrySystemMemoryRegionName), std::vector<std::string>({"/lib/x.so"}));
    EXPECT_EQ(snapshot.Values<uint16_t>(kEntrySystemMemoryRegionType), std::vector<uint16_t>({1}));
}

TEST_F(MemorySnapshotProcessTest, ANewerNativeAllocationVersionStopsTheReading)
{
    std::string stream = CaptureStream(0x4);
    // The version follows the two magic words of the native allocation header.
    const std::string header("\xAA\xAB\x24\x03\xEF\xBE\x34\x37", 8);
    const size_t position = stream.find(header);
    ASSERT_NE(position, std::string::npos);
    const uint32_t newer = 0x20180125;
    memcpy(&stream[position + 8], &newer, 4);

    LogCapture log;
    log.Expect(LogType_Error, "Could not deserialize memory fragmentation snapshot because its version is higher than "
                              "supported by this Editor build");
    const Snapshot snapshot = ReadStreamIntoFile(stream, true);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_TRUE(log.Contains(LogType_Log, "MemoryCapture: Failed processing of Native Allocation Header\n") ||
                log.Contains(LogType_Debug, "MemoryCapture: Failed processing of Native Allocation Header\n"));
    EXPECT_TRUE(snapshot.Has(kEntryRuntimeInformation));
    for (uint32_t type : {52u, 59u, 60u, 83u})
        EXPECT_FALSE(snapshot.Has(type)) << type;
}

TEST_F(MemorySnapshotProcessTest, BrokenStreamsFailWithoutHarm)
{
    const std::string stream = CaptureStream(0x7);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string wrongMagic = stream;
    wrongMagic[0] ^= 0x55;
    std::string badTag = stream;
    // The first allocation tag inside the regions becomes an unknown one.
    const size_t tag = badTag.find(std::string("\xEF\x8E\x63\x27", 4));
    ASSERT_NE(tag, std::string::npos);
    badTag[tag] = 0;
    const std::vector<Case> cases = {
        {"empty", std::string()},
        {"wrong first magic", wrongMagic},
        {"cut in the header", stream.substr(0, 6)},
        {"cut in the labels", stream.substr(0, stream.size() / 8)},
        {"cut in the regions", stream.substr(0, tag + 10)},
        {"unknown region tag", badTag},
        {"cut before the footer", stream.substr(0, stream.size() - 2)},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        LogCapture log;
        const Snapshot snapshot = ReadStreamIntoFile(test.bytes, true, "broken" + std::to_string(index++) + ".snap");
        EXPECT_TRUE(snapshot.Ok()) << snapshot.error;
        EXPECT_TRUE(log.Contains(LogType_Log, "MemoryCapture: Failed processing of ") ||
                    log.Contains(LogType_Debug, "MemoryCapture: Failed processing of "));
    }
}
