#pragma once
// Remapper: the two-way table between the instance ids of file objects and their place in a file.
// It is also where file objects get their ids: positive and even, in ascending order (2, 4, 6, ...),
// so that they never meet the negative ids of objects made at run time. A scene file's objects may
// instead take a preallocated range for the length of one load, computed from their local
// identifiers without table entries.
//
// Not thread-safe: the persistent manager owns it and touches it only under its loading mutex.
#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Utilities/DynamicArray.h"

class Remapper
{
public:
    static const char* const kHighestInstanceIDOverflowErrorMessage;

    // The reverse table lives under the label; the ordered one under the serialization label, charged
    // to the label's allocation root.
    explicit Remapper(const MemLabelId& label);
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // The identifier's id, made on first request; 0 for file index -1, with nothing created.
    int32_t GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier);
    // The same for `count` local identifiers of one file: instanceIDs[i] for localIDs[i]. Ascending
    // local identifiers (a file's object table) go into the ordered table one after the other.
    void GetOrGenerateInstanceIDs(int32_t serializedFileIndex, const long long* localIDs, int32_t* instanceIDs,
                                  size_t count);
    // False, with out = {-1, 0}, for an id that is no file object.
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& out) const;
    // The file of every listed id the table knows; ids of the preallocated range add nothing.
    void InstanceIDsToSerializedFileIndices(const dynamic_array<int32_t>& instanceIDs, core::hash_set<int>& out) const;
    bool IsInstanceIDMappedToAnything(int32_t instanceID) const;
    bool IsSerializedObjectIdentifierMappedToAnything(const SerializedObjectIdentifier& identifier) const;

    // Maps exactly this pair: earlier mappings of either side are dropped. The highest id stays.
    void SetupRemapping(int32_t instanceID, const SerializedObjectIdentifier& identifier);
    // An unknown id is ignored.
    void Remove(int32_t instanceID);
    // Drops every mapping of the file; their ids are appended to removed in ascending local order.
    void RemoveCompleteSerializedFileIndex(int32_t serializedFileIndex, dynamic_array<int32_t>& removed);
    // Adds the ids of the file's mapped objects that are alive; under the object lock for reading.
    void GetAllLoadedObjectsForSerializedFileIndex(int32_t serializedFileIndex, core::flat_set<int32_t>* out) const;

    // Whether local identifiers 0 to count fit, two apart, in the ids still free. A count that does
    // not fit would run past the largest id or wrap into ids already handed out.
    bool CanPreallocateIDs(int64_t count) const;
    // Reserves first = the next id, last = first + 2 x count, for local identifiers 0 to count of the
    // file; GetOrGenerateInstanceID answers those from the range while it is active. False, with
    // nothing reserved, when the count does not fit (CanPreallocateIDs). One range at a time.
    [[nodiscard]] bool PreallocateIDs(int64_t count, int32_t serializedFileIndex, int32_t& first, int32_t& last);
    // The range's ids stay used: later ids lie beyond it.
    void ClearPreallocateIDs();
    bool IsPreallocatedID(int32_t instanceID) const;

    // Ends the process when the ids would pass 2147483647.
    void IncreaseHighestInstanceIDAndCrashInCaseOfOverflow(int32_t step);

private:
    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                     stl_allocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerializationId>>
        SerializedObjectIdentifierToInstanceIDMap;

    bool HasPreallocatedRange() const { return m_PreallocatedSerializedFileIndex != -1; }
    // The range's id of a local identifier of the range's file; 0 when it lies outside the range.
    int32_t PreallocatedInstanceID(int64_t localIdentifierInFile) const;
    // The next id no mapping uses.
    int32_t GenerateInstanceID();
    // Maps a new identifier at its place in the ordered table; its id.
    int32_t MapNewIdentifier(SerializedObjectIdentifierToInstanceIDMap::iterator at);

    SerializedObjectIdentifierToInstanceIDMap m_SerializedObjectIdentifierToInstanceID;
    core::hash_map<int32_t, SerializedObjectIdentifier> m_InstanceIDToSerializedObjectIdentifier;
    int32_t m_HighestMappedInstanceID = 0;
    // The largest id SetupRemapping mapped: ids above it are free without a look.
    int32_t m_HighestSetUpInstanceID = 0;
    int32_t m_PreallocatedIDBase = 0;
    int32_t m_PreallocatedIDEnd = 0;
    int32_t m_PreallocatedSerializedFileIndex = -1;
};
