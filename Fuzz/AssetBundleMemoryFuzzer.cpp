// Feeds arbitrary bytes to a bundle load from memory, end to end: the archive is converted into a
// copy in the in-memory file system, its serialized files are mapped and its bundle object read and
// registered, every asset of its container is loaded with what it needs, and the bundle is unloaded
// with its objects. Nothing the bytes say may be trusted: a load either fails (and leaves no bundle)
// or gives a bundle, and unloading it leaves no bundle, no mapped file and no copy behind.
#include <cstddef>
#include <cstdint>
#include <set>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/PersistentFuzzWorld.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromEntryPoints.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
using fuzzing::Check;

constexpr int kInputsPerManager = 200;

// Folders of converted copies the loads left in memory.
size_t MemoryCopies()
{
    std::set<core::string> names;
    (void)GetFolderContentsAtPath("mem:/", kEnumerateAll, names, kFolderContentsAbsolute, "", false);
    return names.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started =
        (fuzzing::StartPersistentWorld("/tmp/oxlen-fuzz-bundle-"), InitializeAssetBundleModule(), true);
    (void)started;
    fuzzing::RestartPersistentManagerEvery(kInputsPerManager);
    const size_t copiesBefore = MemoryCopies();
    AssetBundle* bundle = LoadFromMemory(data, size, 0);
    Check(size != 0 || bundle == nullptr);
    if (bundle != nullptr)
    {
        Check(GetAllAssetBundles().size() <= 1);
        dynamic_array<Object*> assets(kMemTempAlloc);
        LoadAssetWithSubAssetFromAssetBundle(*bundle, core::string(), nullptr, assets);
        for (const auto& entry : bundle->m_Container)
            LoadNamedObjectFromAssetBundle(*bundle, entry.first, nullptr);
        UnloadAssetBundle(*bundle, true, true);
    }
    Check(GetAllAssetBundles().empty());
    Check(MemoryCopies() == copiesBefore);
    return 0;
}
