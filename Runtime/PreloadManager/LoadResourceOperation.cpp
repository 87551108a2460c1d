#include "Runtime/PreloadManager/LoadResourceOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"

LoadResourceOperation::LoadResourceOperation(MemLabelId label) : LoadOperation(label)
{
    SetKeepListOrder(false);
}

LoadResourceOperation* LoadResourceOperation::LoadResource(const core::string& path)
{
    LoadResourceOperation* operation = OXLEN_NEW(LoadResourceOperation, kMemFile)(kMemFile);
    operation->SetDebugName("Loading resource asset: " + path);
    if (const ResourceManager* resources = GetResourceManagerPtr())
    {
        core::hash_set<int32_t> objects(kMemTempAlloc);
        const ResourceManager::Range range = path.empty() ? resources->GetAll() : resources->GetPathRange(path);
        for (auto entry = range.first; entry != range.second; ++entry)
        {
            if (const int32_t id = entry->second.GetInstanceID(); id != 0)
                resources->FindDependencies(id, objects);
        }
        dynamic_array<int32_t>& list = operation->GetPreloadList();
        list.reserve(objects.size());
        for (const int32_t id : objects)
            list.push_back(id);
    }
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
