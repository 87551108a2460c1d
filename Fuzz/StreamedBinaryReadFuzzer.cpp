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
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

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

GameObject* s_GameObject = nullptr;
Oxlen::Component* s_Component = nullptr;
TagManager* s_TagManager = nullptr;

template <typename T>
T* Produce()
{
    Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
    Check(object != nullptr);
    return static_cast<T*>(object);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    // The registries and the numbered classes are all that reading needs.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
    // Objects the stream's references may name: a component a game object may hold.
    s_GameObject = Produce<GameObject>();
    s_Component = Produce<Oxlen::Component>();
    s_TagManager = Produce<TagManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const uint8_t selector = data[0];
    const TransferInstructionFlags flags =
        ((data[1] & 1) != 0 ? kTransferFileLocalIds : kNoTransferInstructionFlags) |
        ((data[1] & 2) != 0 ? kTransferSkipHierarchy : kNoTransferInstructionFlags);
    const size_t blockSize = size_t(data[2]) + 1;
    uint8_t* stream = const_cast<uint8_t*>(data + kHeaderSize);
    const size_t streamSize = size - kHeaderSize;

    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < streamSize; offset += blockSize)
        blocks.push_back(stream + offset);
    MemoryCacherReadBlocks source(blocks.empty() ? nullptr : blocks.data(), int(streamSize), blockSize);

    StreamedBinaryRead transfer;
    transfer.SetFlags(flags);
    transfer.SetResourceFolder("Data");
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, 0, streamSize);
    FuzzRecord record;
    switch (selector % 4)
    {
        case 0:
            s_GameObject->VirtualRedirectTransfer(transfer);
            for (int i = 0; i < s_GameObject->GetComponentCount(); ++i)
                Check(s_GameObject->GetComponentPtrAtIndex(i) == s_Component);
            break;
        case 1:
            s_Component->VirtualRedirectTransfer(transfer);
            Check(s_Component->GetGameObjectPtr() == nullptr || s_Component->GetGameObjectPtr() == s_GameObject);
            break;
        case 2:
            s_TagManager->VirtualRedirectTransfer(transfer);
            Check(s_TagManager->GetSortingLayerUniqueIDFromValue(0) == 0);
            break;
        default:
            transfer.Transfer(record, "record");
            record.CheckFits(streamSize);
            break;
    }
    const size_t end = reader.End();
    // Alignment may step past the end by up to 3 bytes; End reports that as out of bounds.
    Check(end <= streamSize + 3);
    Check(end <= streamSize || reader.IsOutOfBounds());
    return 0;
}
