#include "Runtime/Serialize/Remapper.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"

const char* const Remapper::kHighestInstanceIDOverflowErrorMessage =
    "The highest instance ID in the Remapper has overflown. The application will now exit.";

namespace
{
constexpr int32_t kLargestInstanceID = std::numeric_limits<int32_t>::max();
constexpr int64_t kSmallestLocalIdentifier = std::numeric_limits<int64_t>::min();
} // namespace

Remapper::Remapper(const MemLabelId& label)
    : m_SerializedObjectIdentifierToInstanceID(
          std::less<SerializedObjectIdentifier>(),
          stl_allocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerializationId>(label)),
      m_InstanceIDToSerializedObjectIdentifier(label)
{
}

int32_t Remapper::GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (HasPreallocatedRange() && identifier.serializedFileIndex == m_PreallocatedSerializedFileIndex)
    {
        // A local identifier past the range (a reference to an object the load does not list) would
        // land on ids handed out later or wrap onto older ones: it gets an ordinary mapping instead.
        if (const int32_t preallocated = PreallocatedInstanceID(identifier.localIdentifierInFile))
            return preallocated;
    }
    const auto inserted = m_SerializedObjectIdentifierToInstanceID.insert({identifier, 0});
    if (!inserted.second)
        return inserted.first->second;
    return MapNewIdentifier(inserted.first);
}

void Remapper::GetOrGenerateInstanceIDs(int32_t serializedFileIndex, const long long* localIDs, int32_t* instanceIDs,
                                        size_t count)
{
    if (serializedFileIndex == -1 || HasPreallocatedRange())
    {
        for (size_t i = 0; i < count; ++i)
            instanceIDs[i] = GetOrGenerateInstanceID({serializedFileIndex, localIDs[i]});
        return;
    }
    m_InstanceIDToSerializedObjectIdentifier.reserve(m_InstanceIDToSerializedObjectIdentifier.size() + count);
    SerializedObjectIdentifierToInstanceIDMap& table = m_SerializedObjectIdentifierToInstanceID;
    // Where the next identifier goes when the identifiers ascend: right after the previous one.
    auto next = count != 0 ? table.lower_bound({serializedFileIndex, localIDs[0]}) : table.end();
    for (size_t i = 0; i < count; ++i)
    {
        const SerializedObjectIdentifier identifier(serializedFileIndex, localIDs[i]);
        if (next != table.end() && !(identifier < next->first) && !(next->first < identifier))
        {
            instanceIDs[i] = next->second;
            ++next;
            continue;
        }
        const size_t before = table.size();
        const auto at = table.emplace_hint(next, identifier, 0);
        instanceIDs[i] = table.size() != before ? MapNewIdentifier(at) : at->second;
        next = std::next(at);
    }
}

int32_t Remapper::MapNewIdentifier(SerializedObjectIdentifierToInstanceIDMap::iterator at)
{
    const int32_t instanceID = GenerateInstanceID();
    at->second = instanceID;
    m_InstanceIDToSerializedObjectIdentifier.insert(instanceID, at->first);
    return instanceID;
}

int32_t Remapper::GenerateInstanceID()
{
    // SetupRemapping may have mapped ids above the highest one: those are stepped over, so that no
    // id ever stands for two identifiers.
    do
        IncreaseHighestInstanceIDAndCrashInCaseOfOverflow(2);
    while (m_HighestMappedInstanceID <= m_HighestSetUpInstanceID &&
           m_InstanceIDToSerializedObjectIdentifier.count(m_HighestMappedInstanceID) != 0);
    return m_HighestMappedInstanceID;
}

int32_t Remapper::PreallocatedInstanceID(int64_t localIdentifierInFile) const
{
    if (localIdentifierInFile < 0 || localIdentifierInFile > (m_PreallocatedIDEnd - m_PreallocatedIDBase) / 2)
        return 0;
    return m_PreallocatedIDBase + 2 * static_cast<int32_t>(localIdentifierInFile);
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& out) const
{
    if (IsPreallocatedID(instanceID))
    {
        out = SerializedObjectIdentifier(m_PreallocatedSerializedFileIndex, (instanceID - m_PreallocatedIDBase) / 2);
        return true;
    }
    const auto found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
    {
        out = SerializedObjectIdentifier();
        return false;
    }
    out = found->second;
    return true;
}

void Remapper::InstanceIDsToSerializedFileIndices(const dynamic_array<int32_t>& instanceIDs,
                                                  core::hash_set<int>& out) const
{
    for (const int32_t instanceID : instanceIDs)
    {
        const auto found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
        if (found != m_InstanceIDToSerializedObjectIdentifier.end())
            out.insert(found->second.serializedFileIndex);
    }
}

bool Remapper::IsInstanceIDMappedToAnything(int32_t instanceID) const
{
    return m_InstanceIDToSerializedObjectIdentifier.count(instanceID) != 0;
}

bool Remapper::IsSerializedObjectIdentifierMappedToAnything(const SerializedObjectIdentifier& identifier) const
{
    return m_SerializedObjectIdentifierToInstanceID.count(identifier) != 0;
}

void Remapper::SetupRemapping(int32_t instanceID, const SerializedObjectIdentifier& identifier)
{
    Remove(instanceID);
    const auto previous = m_SerializedObjectIdentifierToInstanceID.find(identifier);
    if (previous != m_SerializedObjectIdentifierToInstanceID.end())
    {
        m_InstanceIDToSerializedObjectIdentifier.erase(previous->second);
        m_SerializedObjectIdentifierToInstanceID.erase(previous);
    }
    m_SerializedObjectIdentifierToInstanceID.insert({identifier, instanceID});
    m_InstanceIDToSerializedObjectIdentifier.insert(instanceID, identifier);
    m_HighestSetUpInstanceID = std::max(m_HighestSetUpInstanceID, instanceID);
}

void Remapper::Remove(int32_t instanceID)
{
    const auto found = m_InstanceIDToSerializedObjectIdentifier.find(instanceID);
    if (found == m_InstanceIDToSerializedObjectIdentifier.end())
        return;
    m_SerializedObjectIdentifierToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObjectIdentifier.erase(found);
}

void Remapper::RemoveCompleteSerializedFileIndex(int32_t serializedFileIndex, dynamic_array<int32_t>& removed)
{
    const auto first =
        m_SerializedObjectIdentifierToInstanceID.lower_bound({serializedFileIndex, kSmallestLocalIdentifier});
    auto last = first;
    for (; last != m_SerializedObjectIdentifierToInstanceID.end() &&
           last->first.serializedFileIndex == serializedFileIndex;
         ++last)
    {
        m_InstanceIDToSerializedObjectIdentifier.erase(last->second);
        removed.push_back(last->second);
    }
    m_SerializedObjectIdentifierToInstanceID.erase(first, last);
}

void Remapper::GetAllLoadedObjectsForSerializedFileIndex(int32_t serializedFileIndex,
                                                         core::flat_set<int32_t>* out) const
{
    {
        AutoObjectLockForRead lock;
        const Object::IDToPointerMap& live = *Object::ms_IDToPointer;
        for (auto it =
                 m_SerializedObjectIdentifierToInstanceID.lower_bound({serializedFileIndex, kSmallestLocalIdentifier});
             it != m_SerializedObjectIdentifierToInstanceID.end() &&
             it->first.serializedFileIndex == serializedFileIndex;
             ++it)
        {
            const auto object = live.find(it->second);
            if (object != live.end() && object->second != nullptr)
                out->emplace_back_unsorted(it->second);
        }
    }
    // The set may have held ids before.
    out->sort_and_remove_duplicates();
}

bool Remapper::CanPreallocateIDs(int64_t count) const
{
    // One step of 2 to the first id, then 2 x count to the last, without passing the largest id.
    const int64_t room = int64_t(kLargestInstanceID) - m_HighestMappedInstanceID - 2;
    return count >= 0 && room >= 0 && count <= room / 2;
}

bool Remapper::PreallocateIDs(int64_t count, int32_t serializedFileIndex, int32_t& first, int32_t& last)
{
    if (!CanPreallocateIDs(count))
    {
        first = 0;
        last = 0;
        return false;
    }
    IncreaseHighestInstanceIDAndCrashInCaseOfOverflow(2);
    first = m_PreallocatedIDBase = m_HighestMappedInstanceID;
    IncreaseHighestInstanceIDAndCrashInCaseOfOverflow(static_cast<int32_t>(2 * count));
    last = m_PreallocatedIDEnd = m_HighestMappedInstanceID;
    m_PreallocatedSerializedFileIndex = serializedFileIndex;
    return true;
}

void Remapper::ClearPreallocateIDs()
{
    m_PreallocatedIDBase = 0;
    m_PreallocatedIDEnd = 0;
    m_PreallocatedSerializedFileIndex = -1;
}

bool Remapper::IsPreallocatedID(int32_t instanceID) const
{
    return HasPreallocatedRange() && m_PreallocatedIDBase <= instanceID && instanceID <= m_PreallocatedIDEnd;
}

void Remapper::IncreaseHighestInstanceIDAndCrashInCaseOfOverflow(int32_t step)
{
    if (kLargestInstanceID - m_HighestMappedInstanceID >= step)
    {
        m_HighestMappedInstanceID += step;
        return;
    }
    // Ids cannot wrap: a wrapped id would name a run-time object or another file object. The fatal
    // log stops the process; should a debugger let it go on, it still must not go on.
    DebugStringToFile(kHighestInstanceIDOverflowErrorMessage, "./Runtime/Serialize/Remapper.cpp", __LINE__, -1,
                      kLogModeFatalError);
    std::abort();
}
