#include "Runtime/PreloadManager/SortPreloadObjects.h"

#include <algorithm>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
struct PreloadRecord
{
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localIdentifier;
    bool isScript;
};

bool ReadsBefore(const PreloadRecord& a, const PreloadRecord& b)
{
    if (a.isScript != b.isScript)
        return a.isScript;
    if (a.fileIndex != b.fileIndex)
        return a.fileIndex < b.fileIndex;
    return a.localIdentifier < b.localIdentifier;
}
} // namespace

void SortPreloadObjects(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    GetPersistentManager().GetSerializedTypesAndIdentifiers(instanceIDs, types, identifiers);
    dynamic_array<PreloadRecord> records(kMemTempAlloc);
    records.reserve(instanceIDs.size());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        const bool isScript = types[i] == TypeOf<MonoScript>();
        if (scriptsOnly && !isScript)
            continue;
        records.push_back(
            {instanceIDs[i], identifiers[i].serializedFileIndex, identifiers[i].localIdentifierInFile, isScript});
    }
    // Stable: ids the persistent manager does not know keep their order among themselves.
    std::stable_sort(records.begin(), records.end(), &ReadsBefore);
    instanceIDs.clear();
    for (const PreloadRecord& record : records)
        instanceIDs.push_back(record.instanceID);
}
