#pragma once
// The bytes of the profiler capture stream, the same for a capture file and for the data messages
// sent to a connected tool: a 56-byte header, then blocks of messages. Every multi-byte value is
// little-endian and nothing is padded, so the fixed records below are packed; variable parts
// (strings: a u32 byte length and the bytes, no terminator) follow them directly.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

namespace profiling
{
namespace proto
{
enum MessageType : uint16_t
{
    kMessageProfilerState = 0,
    kMessageMarkerInfo = 1,
    kMessageCallstack = 3,
    kMessageAllProfilerStats = 4,
    kMessageAudioInstanceData = 5,
    kMessageMethodJitInfo = 8,
    kMessageTypeInfo = 10,
    kMessageObjectInfo = 11,
    kMessageGfxResourceInfo = 12,
    kMessageThreadInfo = 33,
    kMessageFrame = 34,
    kMessageBeginSample = 36,
    kMessageEndSample = 37,
    kMessageSample = 38,
    kMessageBeginSampleWithInstanceId = 39,
    // 42 plus the marker event type: begin, end, single.
    kMessageBeginSampleWithMetadata = 42,
    kMessageEndSampleWithMetadata = 43,
    kMessageSampleWithMetadata = 44,
    kMessageLocalAsyncMetadataAnchor = 53,
    kMessageGpuSample = 55,
    kMessageCleanupThread = 56,
    kMessageFlowEvent = 57,
    kMessageCategoryInfo = 62,
    kMessageCategoryState = 63,
};

#pragma pack(push, 1)

struct Header
{
    static constexpr char kSignature[4] = {'Q', 'F', '7', 'K'};
    static constexpr uint32_t kVersion = 0x20220328;

    char signature[4];
    uint16_t one;
    uint16_t platform;
    uint32_t version;
    uint64_t timeNumerator;
    uint64_t timeDenominator;
    uint64_t mainThreadId;
    uint32_t engineVersion[5];
};
static_assert(sizeof(Header) == 56);
static_assert(offsetof(Header, one) == 4 && offsetof(Header, platform) == 6 && offsetof(Header, version) == 8);
static_assert(offsetof(Header, timeNumerator) == 12 && offsetof(Header, timeDenominator) == 20);
static_assert(offsetof(Header, mainThreadId) == 28 && offsetof(Header, engineVersion) == 36);

struct BlockHeader
{
    static constexpr uint32_t kSignature = 0xB10C7EAD;
    // The thread id of blocks an output stream writes itself.
    static constexpr uint64_t kGlobalThreadId = ~uint64_t(0);

    uint32_t signature;
    uint32_t blockIndex;
    uint64_t threadId;
    uint32_t length;
};
static_assert(sizeof(BlockHeader) == 20);
static_assert(offsetof(BlockHeader, blockIndex) == 4 && offsetof(BlockHeader, threadId) == 8);
static_assert(offsetof(BlockHeader, length) == 16);

struct BlockFooter
{
    static constexpr uint32_t kSignature = 0xB10CF007;

    // The index the serializer's next block will have.
    uint32_t nextBlockIndex;
    uint32_t signature;
};
static_assert(sizeof(BlockFooter) == 8);

struct ProfilerStateMessage
{
    uint16_t type;
    uint32_t enabled;
    uint64_t time;
    uint32_t frameIndex;
};
static_assert(sizeof(ProfilerStateMessage) == 18);

// Begin, end and instant samples (36, 37, 38).
struct Sample
{
    enum Flags : uint8_t
    {
        kNone = 0,
    };

    uint16_t type;
    uint8_t flags;
    uint32_t markerId;
    uint64_t time;
};
static_assert(sizeof(Sample) == 15);
static_assert(offsetof(Sample, markerId) == 3 && offsetof(Sample, time) == 7);

struct SampleWithInstanceId
{
    Sample sample;
    int32_t instanceId;
};
static_assert(sizeof(SampleWithInstanceId) == 19);

// 42, 43 and 44: the count of metadata values that follow the message.
struct SampleWithMetadata
{
    Sample sample;
    uint8_t metadataCount;
};
static_assert(sizeof(SampleWithMetadata) == 16);

struct FrameMessage
{
    uint16_t type;
    uint32_t frameIndex;
    uint64_t time;
};
static_assert(sizeof(FrameMessage) == 14);

struct CleanupThreadMessage
{
    uint16_t type;
    uint64_t time;
};
static_assert(sizeof(CleanupThreadMessage) == 10);

struct FlowEventMessage
{
    uint16_t type;
    uint8_t flowEventType;
    uint32_t flowId;
};
static_assert(sizeof(FlowEventMessage) == 7);

struct CategoryStateMessage
{
    uint16_t type;
    uint16_t categoryId;
    uint16_t categoryFlags;
};
static_assert(sizeof(CategoryStateMessage) == 6);

struct GfxResourceInfoMessage
{
    uint16_t type;
    uint64_t gfxResourceId;
    uint64_t rootReference;
    uint64_t relatedSize;
};
static_assert(sizeof(GfxResourceInfoMessage) == 26);

// The fixed part of a thread-info message (33); the group and thread names follow as strings.
struct ThreadInfoMessage
{
    uint16_t type;
    uint64_t threadId;
    uint64_t time;
    uint32_t flags;
};
static_assert(sizeof(ThreadInfoMessage) == 22);

// The fixed part of a method-compilation message (8); the full method name and the source file
// follow as strings, then a reserved u32.
struct MethodJitInfo
{
    uint16_t type;
    uint64_t methodId;
    uint64_t codeStart;
    uint32_t codeSize;
};
static_assert(sizeof(MethodJitInfo) == 22);

// The fixed part of a call-stack message (3); the return addresses follow, 8 bytes each.
struct CallstackMessage
{
    uint16_t type;
    uint32_t reserved;
    uint8_t frameCount;
};
static_assert(sizeof(CallstackMessage) == 7);

// The fixed part of an all-profiler-stats message (4); the words follow.
struct AllProfilerStatsMessage
{
    uint16_t type;
    uint32_t collectedModes;
    uint32_t wordCount;
};
static_assert(sizeof(AllProfilerStatsMessage) == 10);

#pragma pack(pop)

// A registered thread as output streams announce it.
struct ThreadInfo
{
    uint64_t threadId;
    uint64_t reserved;
    uint32_t flags;
    core::string groupName;
    core::string threadName;
};

struct CategoryState
{
    uint16_t categoryId;
    uint16_t categoryFlags;
};
} // namespace proto
} // namespace profiling
