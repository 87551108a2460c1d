#pragma once
// LocalRemappingSet: how the references of one content file resolve while its objects are read.
// Entry 0 is the file itself, entry i + 1 its external reference i: either the objects of the
// dependency content file the caller passed for slot i, or a file of the persistent manager's
// table (references with a GUID). Failures are logged and read as null; the load goes on.
// Used by the file's read jobs, one at a time.
#include <cstdint>

#include "Runtime/Serialize/ILSOIResolver.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ContentLoadFileContextBE;
struct ContentLoadResult;

struct ExternalFileMappingInfo
{
    // The objects of a content file, or null.
    const ContentLoadResult* result;
    // A file of the persistent manager, -1 for none.
    int32_t persistentFileIndex;
};

class LocalRemappingSet : public ILSOIResolver
{
public:
    LocalRemappingSet(ContentLoadFileContextBE& context, MemLabelId label) : m_Context(context), m_Files(label) {}
    LocalRemappingSet(const LocalRemappingSet&) = delete;
    LocalRemappingSet& operator=(const LocalRemappingSet&) = delete;

    dynamic_array<ExternalFileMappingInfo>& GetFiles() { return m_Files; }

    int32_t LSOIToInstanceID(const LocalSerializedObjectIdentifier& identifier) override;
    Object* LSOIToObject(const LocalSerializedObjectIdentifier& identifier) override;
    Object* InstanceIDToObject(int32_t instanceID) override;
    void EnsureMonoInstanceSetup(Object* object, int32_t instanceID) override;

    // Both outputs start as 0 and null; `object` may be null when only the id is wanted.
    void Resolve(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID, Object** object);

private:
    ContentLoadFileContextBE& m_Context;
    dynamic_array<ExternalFileMappingInfo> m_Files;
};
