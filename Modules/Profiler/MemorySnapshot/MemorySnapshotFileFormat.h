#pragma once
// The constants of the memory snapshot file: its signatures and versions, the entry types and the
// chapter format of each. All integers in the file are little-endian.
#include <cstdint>

namespace memoryprofiling
{
constexpr uint32_t kHeadSignature = 0xAEABCDCD;
constexpr uint32_t kDirectorySignature = 0xCDCDAEAB;
constexpr uint32_t kTailSignature = 0xABCDCDAE;
constexpr uint32_t kBlockSectionVersion = 0x20170724;
constexpr uint32_t kChapterSectionVersion = 0x20170724;
// Blocks are written in chunks of this many bytes.
constexpr uint32_t kBlockChunkSize = 4096;
// The trailer: the directory's position and the tail signature.
constexpr uint32_t kTrailerSize = 12;

enum EntryType : uint16_t
{
#define MEMORY_SNAPSHOT_ENTRY(number, name, format) kEntry##name = number,
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotEntryTypes.def"
#undef MEMORY_SNAPSHOT_ENTRY
    kEntryTypeCount
};
static_assert(kEntryTypeCount == 88);

enum ChapterFormat : uint16_t
{
    kChapterFormatNone = 0,
    kChapterFormatSingleValue = 1,
    kChapterFormatConstantSizeArray = 2,
    kChapterFormatDynamicSizeArray = 3,
};

// The chapter format of every entry type, in entry-type order.
extern const uint32_t s_EntryFormats[kEntryTypeCount];
} // namespace memoryprofiling
