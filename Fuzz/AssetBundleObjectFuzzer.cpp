// Feeds arbitrary bytes to the read of a bundle's table of contents: a stored type tree read from the
// input drives the type-tree reader over the bytes after it into a fresh AssetBundle object (the
// older stored versions included), and every lookup then runs on what was read: each container path
// as stored, as a short name and in capitals, each asset's preload data, the main asset's, the scene
// hashes, the name lists and the compatibility test. The first byte picks the byte order (bit 7:
// big-endian, read with kTransferSwapBytes) and the second the block size of the source (1 to 256);
// then the tree, then the stream. Nothing the data says may be trusted: preload data never holds
// more than the preload table, an out-of-range preload range adds nothing, every path the container
// holds in the form its lookups search is found, and the lookup rules keep their invariant.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ObjectReadFuzzing.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

namespace
{
using fuzzing::Check;

constexpr size_t kHeaderSize = 2;

bool IsLowerCase(const core::string& text)
{
    for (const char c : text)
    {
        if (c >= 'A' && c <= 'Z')
            return false;
    }
    return true;
}

size_t RangeSize(AssetBundle::range range)
{
    size_t count = 0;
    for (auto it = range.first; it != range.second; ++it)
        ++count;
    return count;
}

void CheckPreloadData(const AssetBundle& bundle, int32_t instanceID)
{
    dynamic_array<int32_t> preload(kMemTempAlloc);
    const bool known = bundle.GetPreloadData(instanceID, preload);
    Check(known || preload.empty());
    Check(preload.size() <= bundle.m_PreloadTable.size());
}

void RunEveryLookup(const AssetBundle& bundle)
{
    const int32_t flags = bundle.m_PathFlags;
    const bool shortNames = (flags & (AssetBundle::kPathFlagNames | AssetBundle::kPathFlagFileNames)) != 0;
    Check(!(shortNames || !bundle.m_ExplicitDataLayout) || (flags & AssetBundle::kPathFlagCaseInsensitive) != 0);
    const bool caseInsensitive = (flags & AssetBundle::kPathFlagCaseInsensitive) != 0;
    for (const auto& entry : bundle.m_Container)
    {
        const core::string& path = entry.first;
        // A stored path without backslashes is found as it stands unless the lookup lowers it.
        if (path.find('\\') == core::string::npos && (!caseInsensitive || IsLowerCase(path)))
            Check(RangeSize(bundle.GetPathRange(path)) != 0);
        Check(bundle.Contains(path) == (RangeSize(bundle.GetPathRange(path)) != 0));
        const size_t slash = path.rfind('/');
        const core::string name(slash == core::string::npos ? path : core::string(path.c_str() + slash + 1));
        RangeSize(bundle.GetPathRange(name));
        std::string upper(path.c_str(), path.size());
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        RangeSize(bundle.GetPathRange(core::string(upper.c_str(), upper.size())));
        CheckPreloadData(bundle, entry.second.asset.GetInstanceID());
        bundle.GetAssetType(entry.second.asset.GetInstanceID());
    }
    CheckPreloadData(bundle, bundle.m_MainAsset.asset.GetInstanceID());
    dynamic_array<int32_t> mainPreload(kMemTempAlloc);
    bundle.AppendPreloadRange(bundle.m_MainAsset, mainPreload);
    Check(mainPreload.size() <= bundle.m_PreloadTable.size());
    for (const auto& entry : bundle.m_SceneHashes)
    {
        core::string hash;
        Check(bundle.GetSceneHash(entry.first, hash) && hash == entry.second);
    }
    const dynamic_array<core::string> names = bundle.GetAllAssetNames();
    const dynamic_array<core::string> scenes = bundle.GetAllScenePaths();
    Check(names.size() <= bundle.m_Container.size() && scenes.size() <= bundle.m_Container.size());
    Check(names.empty() || scenes.empty());
    core::string error;
    const bool compatible = TestAssetBundleCompatibility(bundle, core::string("fuzzed"), error);
    Check(compatible == (bundle.m_RuntimeCompatibility != 0) && compatible == error.empty());
}

fuzzing::ReadObjects* s_Engine = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_Engine = new fuzzing::ReadObjects();
    SafeBinaryRead::InitializeStdConverters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const bool bigEndian = (data[0] & 0x80) != 0;
    const size_t blockSize = size_t(data[1]) + 1;
    TypeTree tree(kMemTypeTree);
    const uint8_t* cursor = data + kHeaderSize;
    if (!TypeTreeIO::ReadTypeTree(tree, cursor, data + size, kCurrentSerializeVersion, bigEndian))
        return 0;
    const size_t streamSize = size_t(data + size - cursor);
    fuzzing::StreamBlocks blocks(cursor, streamSize, blockSize);

    Object* object = Object::Produce(TypeOf<Object>(), TypeOf<AssetBundle>(), 0, kMemBaseObject, kCreateRegistered);
    Check(object != nullptr);
    AssetBundle& bundle = *static_cast<AssetBundle*>(object);
    SafeBinaryRead transfer;
    CachedReader& cache = transfer.Init(tree.Root(), 0, int64_t(streamSize),
                                        bigEndian ? kTransferSwapBytes : kNoTransferInstructionFlags, nullptr);
    cache.InitRead(blocks.Source(), 0, streamSize);
    bundle.VirtualRedirectTransfer(transfer);
    cache.End();
    RunEveryLookup(bundle);
    DestroySingleObject(object);
    return 0;
}
