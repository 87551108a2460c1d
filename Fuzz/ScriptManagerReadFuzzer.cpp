// Feeds arbitrary bytes to the readers of the scripting runtime's stored objects: a script asset or
// the script manager (its hash tables and its list of scripts). The first byte picks the object
// (bit 0) and the reader (bit 1: the type-tree-driven reader against the class's own tree, else the
// streamed reader); the second the transfer flags (bit 0: file-local references); the third the
// block size of the source (1 to 256); the rest is the stream. The source's blocks point into the
// input, which has exactly its size, so a read past the stream's end is seen. No count in the data
// is trusted: the tables and the list hold no more entries than the largest stream read so far has
// bytes (the type-tree-driven reader leaves fields missing from a stream as they were), and the list
// stays sorted without duplicates.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 3;

struct ScriptObjects
{
    ScriptObjects() : scriptTree(kMemTypeTree), managerTree(kMemTypeTree)
    {
        script = Produce<MonoScript>();
        manager = Produce<MonoManager>();
        Generate(*script, scriptTree);
        Generate(*manager, managerTree);
    }

    template <typename T>
    static T* Produce()
    {
        Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
        fuzzing::Check(object != nullptr);
        return static_cast<T*>(object);
    }
    static void Generate(Object& object, TypeTree& tree)
    {
        GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, &object, 0);
        object.VirtualRedirectTransfer(transfer);
    }

    void CheckFits(size_t streamSize) const
    {
        fuzzing::Check(script->GetScriptClassName().size() + script->GetNameSpace().size() +
                           script->GetAssemblyName().size() <=
                       streamSize);
        const MonoScriptManager::Scripts& scripts = manager->GetMonoScriptManager().GetRuntimeScripts();
        fuzzing::Check(manager->GetScriptHashes().size() <= streamSize &&
                       manager->GetTypeHashes().size() <= streamSize && scripts.size() <= streamSize);
        for (auto it = scripts.begin(); it != scripts.end() && it + 1 != scripts.end(); ++it)
            fuzzing::Check(it->GetInstanceID() < (it + 1)->GetInstanceID());
    }

    MonoScript* script = nullptr;
    MonoManager* manager = nullptr;
    TypeTree scriptTree;
    TypeTree managerTree;
};

fuzzing::ReadObjects* s_Registries = nullptr;
ScriptObjects* s_Objects = nullptr;
size_t s_LargestStream = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_Registries = new fuzzing::ReadObjects();
    s_Objects = new ScriptObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const bool readManager = (data[0] & 1) != 0;
    const bool tolerant = (data[0] & 2) != 0;
    const TransferInstructionFlags flags = (data[1] & 1) != 0 ? kTransferFileLocalIds : kNoTransferInstructionFlags;
    const size_t blockSize = size_t(data[2]) + 1;
    const size_t streamSize = size - kHeaderSize;
    fuzzing::StreamBlocks blocks(data + kHeaderSize, streamSize, blockSize);
    Object& object = readManager ? static_cast<Object&>(*s_Objects->manager) : *s_Objects->script;

    if (tolerant)
    {
        const TypeTree& tree = readManager ? s_Objects->managerTree : s_Objects->scriptTree;
        SafeBinaryRead transfer;
        CachedReader& reader = transfer.Init(tree.Root(), 0, int64_t(streamSize), flags, nullptr);
        reader.InitRead(blocks.Source(), 0, streamSize);
        object.VirtualRedirectTransfer(transfer);
        reader.End();
    }
    else
    {
        StreamedBinaryRead transfer;
        transfer.SetFlags(flags);
        CachedReader& reader = transfer.GetCachedReader();
        reader.InitRead(blocks.Source(), 0, streamSize);
        object.VirtualRedirectTransfer(transfer);
        const size_t end = reader.End();
        // Alignment may step past the end by up to 3 bytes; End reports that as out of bounds.
        Check(end <= streamSize + 3);
        Check(end <= streamSize || reader.IsOutOfBounds());
    }
    s_LargestStream = std::max(s_LargestStream, streamSize);
    s_Objects->CheckFits(s_LargestStream);
    return 0;
}
