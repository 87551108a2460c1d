// Feeds arbitrary bytes to the type-tree-driven reader: a stored type tree read from the input drives
// the read of the bytes after it into an object: a game object, a component, the tag manager, or a
// record of many field kinds (scalars of every size, strings, arrays, a multimap, a fixed array,
// nested structures, typeless data, streaming info, references). The first byte picks the object
// (low two bits), the tree's stored form (bit 2: the recursive form of format 9, else the current
// blob) and the byte order (bit 7: big-endian, read with kTransferSwapBytes); the second the transfer
// flags (bit 0: file-local references, bit 1: no hierarchy links) and, in its high nibble, how many
// bytes before the object belong to no one; the third the block size of the source (1 to 256). Then
// the tree, then the stream. The source's blocks point into the input, which has exactly its size,
// so a read past the stream's end is seen. Nothing the data says may be trusted: whatever is read
// holds no more than the stream could, no fixed array is filled past its slots, and a game object
// holds no unresolved component.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 3;
constexpr int16_t kGuard = 0x5A5A;

struct FuzzPoint
{
    float x = 0;
    double y = 0;
    int8_t tiny = 0;
    uint16_t half = 0;
    uint64_t wide = 0;

    static const char* GetTypeString() { return "FuzzPoint"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            int32_t oldX = 0;
            transfer.Transfer(oldX, "x");
            x = float(oldX);
        }
        else
        {
            transfer.Transfer(x, "x");
        }
        transfer.Transfer(y, "y");
        transfer.Transfer(tiny, "tiny");
        transfer.Transfer(half, "half");
        transfer.Transfer(wide, "wide");
    }
};

struct FuzzRecord
{
    dynamic_array<core::string> names{kMemTempAlloc};
    std::multimap<int32_t, core::string> table;
    int16_t slots[4] = {};
    int16_t guard = kGuard;
    dynamic_array<FuzzPoint> points{kMemTempAlloc};
    FuzzPoint origin;
    dynamic_array<uint8_t> blob{kMemTempAlloc};
    StreamingInfo info;
    dynamic_array<PPtr<Object>> references{kMemTempAlloc};
    core::string title;
    bool flag = false;
    int64_t count = 0;

    static const char* GetTypeString() { return "FuzzRecord"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(names, "names");
        transfer.Transfer(table, "table");
        StaticArrayTransfer<int16_t, 4> fixed(slots);
        transfer.Transfer(fixed, "slots");
        transfer.Transfer(points, "points");
        transfer.Transfer(origin, "origin");
        unsigned size = 0;
        transfer.TransferTypeless(&size, "blob");
        blob.resize_uninitialized(size);
        transfer.TransferTypelessData(size, blob.data());
        transfer.TransferResourceImage(ActiveResourceImage(0), "info", info, nullptr, 0, 0, nullptr);
        transfer.Transfer(references, "references");
        transfer.Transfer(title, "title");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(count, "count");
    }

    // Nothing read may claim more than the stream had.
    void CheckFits(size_t streamSize) const
    {
        size_t characters = title.size();
        for (const core::string& name : names)
            characters += name.size();
        for (const auto& entry : table)
            characters += entry.second.size();
        Check(characters <= streamSize && names.size() <= streamSize && table.size() <= streamSize);
        Check(points.size() <= streamSize && blob.size() <= streamSize && references.size() <= streamSize);
        Check(info.path.size() <= streamSize + 5 && guard == kGuard);
    }
};

fuzzing::ReadObjects* s_Objects = nullptr;
AllowNameConversions* s_ReaderNames = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_Objects = new fuzzing::ReadObjects();
    SafeBinaryRead::InitializeStdConverters();
    // Older names the record's fields may be stored under, in the global table and in a reader's.
    RegisterAllowNameConversion("FuzzRecord", "m_Names", "names");
    RegisterAllowNameConversion("FuzzPoint", "m_X", "x");
    s_ReaderNames = new AllowNameConversions(false);
    s_ReaderNames->Register("FuzzRecord", "m_Title", "title");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const uint8_t selector = data[0];
    const bool bigEndian = (selector & 0x80) != 0;
    const SerializedFileFormatVersion version = (selector & 4) != 0 ? kHeaderAtStart : kCurrentSerializeVersion;
    const TransferInstructionFlags flags = ((data[1] & 1) != 0 ? kTransferFileLocalIds : kNoTransferInstructionFlags) |
                                           ((data[1] & 2) != 0 ? kTransferSkipHierarchy : kNoTransferInstructionFlags) |
                                           (bigEndian ? kTransferSwapBytes : kNoTransferInstructionFlags);
    const size_t unowned = data[1] >> 4;
    const size_t blockSize = size_t(data[2]) + 1;

    TypeTree tree(kMemTypeTree);
    const uint8_t* cursor = data + kHeaderSize;
    if (!TypeTreeIO::ReadTypeTree(tree, cursor, data + size, version, bigEndian))
        return 0;
    const size_t streamSize = size_t(data + size - cursor);
    if (unowned > streamSize)
        return 0;
    fuzzing::StreamBlocks blocks(cursor, streamSize, blockSize);

    SafeBinaryRead transfer;
    CachedReader& cache = transfer.Init(tree.Root(), unowned, int64_t(streamSize - unowned), flags, nullptr);
    transfer.SetAllowNameConversions(s_ReaderNames);
    transfer.SetResourceFolder("Data");
    cache.InitRead(blocks.Source(), unowned, streamSize - unowned);
    if (selector % 4 < fuzzing::ReadObjects::kCount)
    {
        s_Objects->ReadAndCheck(selector % 4, transfer);
    }
    else
    {
        FuzzRecord record;
        transfer.Transfer(record, "Base");
        record.CheckFits(streamSize);
    }
    cache.End();
    return 0;
}
