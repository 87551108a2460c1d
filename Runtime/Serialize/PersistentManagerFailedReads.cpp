// Objects whose read ran past their bytes. Such an object holds partial data and is never awoken:
// it stays in the activation queue, marked, until the main thread takes the queue's objects out
// and destroys it. Objects of its batch may point at it directly (a game object's component list,
// a component's game object, the parent and child links of transforms); before any of them leaves
// the queue those pointers are cleared, so that nothing is left pointing at it once it is gone.
// PPtrs hold ids and are left alone: the next dereference of the id reads the object again.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerMarkers.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

using namespace persistentmanager;

namespace
{
// Clears the direct pointers to failed objects; every other reference stays as it is.
class FailedReadUnlinker : public GenerateIDFunctor
{
public:
    explicit FailedReadUnlinker(const core::hash_set<int32_t>& failed) : m_Failed(failed) {}

    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        return m_Failed.find(instanceID) != m_Failed.end() ? 0 : instanceID;
    }

private:
    const core::hash_set<int32_t>& m_Failed;
};

// The game object's entries of failed components go without the message and the mask update of
// an ordinary removal: nothing of the batch has awoken. A component whose own link was not read
// yet is linked first, so that the one removal that checks both sides takes it out.
void DetachFailedComponents(GameObject& gameObject, const core::hash_set<int32_t>& failed)
{
    for (int i = gameObject.GetComponentCount(); i-- > 0;)
    {
        Oxlen::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || failed.find(component->GetInstanceID()) == failed.end())
            continue;
        component->SetGameObjectInternal(&gameObject);
        GameObject::RemoveComponentFromGameObjectInternal(*component);
    }
}
} // namespace

void PersistentManager::MarkReadFailed(int32_t instanceID, const SerializedObjectIdentifier& identifier, int lockFlags)
{
    {
        const int took = LockMissing(lockFlags, kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
        const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
        if (found != m_ThreadedObjectActivationQueue.end())
            found->second.readFailed = true;
        ++m_FailedReadsToUnlink;
        m_ReadTookFailedObject = false;
        Unlock(took);
    }
    const core::string path = PathIDToPathNameInternal(identifier.serializedFileIndex, true);
    ErrorStringMsg("The object %lld of '%s' could not be read; it is not loaded.",
                   (long long)identifier.localIdentifierInFile, path.c_str());
}

void PersistentManager::UnlinkFailedReadsInternal()
{
    if (m_FailedReadsToUnlink == 0)
        return;
    m_FailedReadsToUnlink = 0;
    core::hash_set<int32_t> failed(kMemTempAlloc);
    for (const auto& entry : m_ThreadedObjectActivationQueue)
    {
        if (entry.second.readFailed)
            failed.insert(entry.first);
    }
    if (failed.empty())
        return;
    FailedReadUnlinker unlinker(failed);
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
    transfer.SetVisitDirectPointersOnly(true);
    transfer.SetGenerateIDFunctor(&unlinker);
    for (const auto& entry : m_ThreadedObjectActivationQueue)
    {
        // Objects not read yet hold nothing; a read in progress reports what it was handed when it
        // completes.
        if (!entry.second.completed)
            continue;
        Object& object = *entry.second.object;
        if (object.IsDerivedFrom<GameObject>())
            DetachFailedComponents(static_cast<GameObject&>(object), failed);
        object.VirtualRedirectTransfer(transfer);
    }
}

Object* PersistentManager::TakeFailedReadInternal(int32_t instanceID)
{
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found == m_ThreadedObjectActivationQueue.end() || !found->second.readFailed)
        return nullptr;
    Object* object = found->second.object;
    m_ThreadedObjectActivationQueue.erase(found);
    return object;
}

bool PersistentManager::HasFailedRead(int32_t instanceID)
{
    Lock(kIntegrationMutexLock, &g_LoadFromActivationQueueStalledMarker);
    const auto found = m_ThreadedObjectActivationQueue.find(instanceID);
    const bool failed = found != m_ThreadedObjectActivationQueue.end() && found->second.readFailed;
    Unlock(kIntegrationMutexLock);
    return failed;
}

void PersistentManager::DestroyFailedReads(const dynamic_array<Object*>& objects)
{
    // Never registered and never awoken: they leave through the ordinary destruction.
    for (Object* object : objects)
        DestroySingleObject(object);
}
