#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/StringEditing.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

Object* ReadObjectHook(int32_t instanceID, void*)
{
    return s_PersistentManager->ReadObject(instanceID);
}

Object* PreallocateObjectHook(int32_t instanceID)
{
    return s_PersistentManager->PreallocateObjectThreaded(instanceID, PersistentManager::kLockFlagNone);
}

Object* PartiallyLoadedObjectHook(int32_t instanceID)
{
    return s_PersistentManager->GetFromActivationQueue(instanceID, PersistentManager::kLockFlagNone);
}

int32_t InstanceIDFromPathAndFileIDHook(const char* path, int64_t localFileID)
{
    return s_PersistentManager->GetInstanceIDFromPathAndFileID(path, localFileID);
}

void MakeObjectUnpersistentHook(int32_t instanceID, bool destroyFromFile)
{
    s_PersistentManager->MakeObjectUnpersistent(instanceID, destroyFromFile ? PersistentManager::kDestroyFromFile
                                                                            : PersistentManager::kDontDestroyFromFile);
}

void InstanceIDToLocalHook(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    s_PersistentManager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
}

void LocalToInstanceIDHook(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    s_PersistentManager->LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID,
                                                                     PersistentManager::kLockFlagNone);
}

constexpr LocalIdentifierConversions kConversions = {&InstanceIDToLocalHook, &LocalToInstanceIDHook};
constexpr PersistentObjectHooks kObjectHooks = {&PreallocateObjectHook, &PartiallyLoadedObjectHook,
                                                &MakeObjectUnpersistentHook};
} // namespace

PathNamePersistentManager::PathNamePersistentManager(const MemLabelId& label)
    : PersistentManager(label),
      m_LowerCasePathToPathID(std::less<core::string>(),
                              stl_allocator<std::pair<const core::string, int>, kMemSerializationId>(label)),
      m_PathNames(label)
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    m_LowerCasePathToPathID.clear();
    m_PathNames.clear();
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& identifier,
                                                            FileIdentifierInsertMode mode)
{
    return InsertPathNameInternal(identifier.pathName, (mode & kFileIdentifierInsertCreate) != 0);
}

int PathNamePersistentManager::InsertPathNameInternal(core::string_ref path, bool create)
{
    AutoLock lock(*this, kMutexLock);
    AllocationRootScope root(m_MemLabel);
    core::string lowerCase(ToLower(path), kMemSerialization);
    const auto found = m_LowerCasePathToPathID.find(lowerCase);
    if (found != m_LowerCasePathToPathID.end())
        return found->second;
    if (!create)
        return -1;
    const int pathID = int(m_PathNames.size());
    m_LowerCasePathToPathID.emplace(std::move(lowerCase), pathID);
    m_PathNames.emplace_back(path, m_MemLabel);
    AddStream();
    return pathID;
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int pathID) const
{
    FileIdentifier identifier(kMemTempAlloc);
    identifier.pathName = PathIDToPathNameInternal(pathID, true);
    return identifier;
}

core::string PathNamePersistentManager::PathIDToPathNameInternal(int pathID, bool) const
{
    if (pathID < 0 || size_t(pathID) >= m_PathNames.size())
        return core::string(kMemTempAlloc);
    return core::string(m_PathNames[pathID], kMemTempAlloc);
}

void InitPathNamePersistentManager()
{
    s_PersistentManager =
        OXLEN_NEW_AUTOLABEL(PathNamePersistentManager, kMemManager, "Managers", "PathNameManager", kMemManager);
    SetLoadObjectImmediateCallback(&ReadObjectHook, nullptr);
    SetInstanceIDFromPathAndFileIDCallback(&InstanceIDFromPathAndFileIDHook);
    SetPersistentObjectHooks(&kObjectHooks);
    SetLocalIdentifierConversions(&kConversions);
    SafeBinaryRead::InitializeStdConverters();
}

void CleanupPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    SetLocalIdentifierConversions(nullptr);
    SetPersistentObjectHooks(nullptr);
    SetInstanceIDFromPathAndFileIDCallback(nullptr);
    SetLoadObjectImmediateCallback(nullptr, nullptr);
    OXLEN_DELETE(s_PersistentManager, kMemManager);
}

PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}
