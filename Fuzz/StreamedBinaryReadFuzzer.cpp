// Feeds arbitrary bytes to the streamed binary reader as the stored form of an object: a game
// object, a component, the tag manager, or a record of the containers the reader knows (strings,
// arrays, a multimap, a fixed array, typeless data, streaming info). The first byte picks the
// object, the second the transfer flags (bit 0: file-local references, bit 1: no hierarchy links),
// the third the block size of the source (1 to 256); the rest is the stream. The source's blocks
// point into the input, which has exactly its size, so a read past the stream's end is seen. Counts
// and sizes in the data must never be trusted: whatever is read holds no more than the input could,
// and a game object holds no unresolved component.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamingInfo.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 3;

struct FuzzRecord
{
    dynamic_array<core::string> names{kMemTempAlloc};
    std::multimap<int32_t, core::string> table;
    int16_t slots[4] = {};
    dynamic_array<uint8_t> blob{kMemTempAlloc};
    StreamingInfo info;
    dynamic_array<PPtr<Object>> references{kMemTempAlloc};
    bool flag = false;
    double number = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(names, "names");
        transfer.Transfer(table, "table");
        StaticArrayTransfer<int16_t, 4> fixed(slots);
        transfer.Transfer(fixed, "slots");
        transfer.Align();
        unsigned size = 0;
        transfer.TransferTypeless(&size, "blob");
        blob.resize_uninitialized(size);
        transfer.TransferTypelessData(size, blob.data());
        transfer.TransferResourceImage(ActiveResourceImage(0), "info", info, nullptr, 0, 0, nullptr);
        transfer.Transfer(references, "references");
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(number, "number");
    }

    // Nothing read may claim more bytes than the stream had.
    void CheckFits(size_t streamSize) const
    {
        size_t characters = 0;
        for (const core::string& name : names)
            characters += name.size();
        for (const auto& entry : table)
            characters += entry.second.size();
        Check(characters <= streamSize && names.size() <= streamSize && table.size() <= streamSize);
        Check(blob.size() <= streamSize && info.path.size() <= streamSize + 5 && references.size() <= streamSize);
    }
};

fuzzing::ReadObjects* s_Objects = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_Objects = new fuzzing::ReadObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const uint8_t selector = data[0];
    const TransferInstructionFlags flags = ((data[1] & 1) != 0 ? kTransferFileLocalIds : kNoTransferInstructionFlags) |
                                           ((data[1] & 2) != 0 ? kTransferSkipHierarchy : kNoTransferInstructionFlags);
    const size_t blockSize = size_t(data[2]) + 1;
    const size_t streamSize = size - kHeaderSize;
    fuzzing::StreamBlocks blocks(data + kHeaderSize, streamSize, blockSize);

    StreamedBinaryRead transfer;
    transfer.SetFlags(flags);
    transfer.SetResourceFolder("Data");
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(blocks.Source(), 0, streamSize);
    if (selector % 4 < fuzzing::ReadObjects::kCount)
    {
        s_Objects->ReadAndCheck(selector % 4, transfer);
    }
    else
    {
        FuzzRecord record;
        transfer.Transfer(record, "record");
        record.CheckFits(streamSize);
    }
    const size_t end = reader.End();
    // Alignment may step past the end by up to 3 bytes; End reports that as out of bounds.
    Check(end <= streamSize + 3);
    Check(end <= streamSize || reader.IsOutOfBounds());
    return 0;
}
