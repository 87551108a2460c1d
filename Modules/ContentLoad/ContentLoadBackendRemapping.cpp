#include "Modules/ContentLoad/ContentLoadBackendRemapping.h"

#include <cinttypes>

#include "Modules/ContentLoad/ContentLoadBackendFile.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"

void LocalRemappingSet::Resolve(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID,
                                Object** object)
{
    instanceID = 0;
    if (object != nullptr)
        *object = nullptr;
    if (identifier.localIdentifierInFile == 0)
        return;
    const ContentLoadFile& content = m_Context.GetFile();
    const uint32_t index = uint32_t(identifier.localSerializedFileIndex);
    if (index >= m_Files.size())
    {
        ErrorStringMsg("ContentFile %s contains an external reference index (%d) which is larger than the external "
                       "reference table of size %d",
                       content.path.c_str(), identifier.localSerializedFileIndex, int(m_Files.size()));
        return;
    }
    const ExternalFileMappingInfo& entry = m_Files[index];
    if (entry.result != nullptr)
    {
        auto found = entry.result->objectMap.find(identifier.localIdentifierInFile);
        if (found == entry.result->objectMap.end())
        {
            ErrorStringMsg("ContentFile %s could not find local identifier in file %llu, file Index %d",
                           content.path.c_str(), (unsigned long long)identifier.localIdentifierInFile,
                           identifier.localSerializedFileIndex);
            return;
        }
        instanceID = found->second->instanceID;
        if (object != nullptr)
            *object = found->second->object;
        return;
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (entry.persistentFileIndex == -1 || persistent == nullptr)
    {
        ErrorStringMsg("ContentFile %s (ID %" PRIu64 ") cannot resolve reference to LFID %" PRId64
                       " because the dependency was not provided. Dependency Index %d",
                       content.path.c_str(), content.id, identifier.localIdentifierInFile,
                       identifier.localSerializedFileIndex - 1);
        return;
    }
    SerializedObjectIdentifier global;
    global.serializedFileIndex = entry.persistentFileIndex;
    global.localIdentifierInFile = identifier.localIdentifierInFile;
    instanceID = persistent->SerializedObjectIdentifierToInstanceID(global);
    if (object == nullptr || instanceID == 0)
        return;
    ErrorStringMsg("ContentFile %s resolved an immediate pointer to LFID %" PRId64
                   " through the persistent manager; it is only found when it is loaded already",
                   content.path.c_str(), identifier.localIdentifierInFile);
    if (Object::IDToPointer(instanceID) != nullptr)
        *object = persistent->PreallocateObjectThreaded(instanceID, PersistentManager::kLockFlagNone);
}

int32_t LocalRemappingSet::LSOIToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    int32_t instanceID = 0;
    Resolve(identifier, instanceID, nullptr);
    return instanceID;
}

Object* LocalRemappingSet::LSOIToObject(const LocalSerializedObjectIdentifier& identifier)
{
    int32_t instanceID = 0;
    Object* object = nullptr;
    Resolve(identifier, instanceID, &object);
    return object;
}

Object* LocalRemappingSet::InstanceIDToObject(int32_t instanceID)
{
    ContentLoadFileContext& frontend = *m_Context.frontend;
    auto found = frontend.instanceIDToObject.find(instanceID);
    if (found != frontend.instanceIDToObject.end())
        return found->second;
    // The caller goes through the persistent manager; integration finishes what it preallocates.
    frontend.usedPersistentManager.store(true, std::memory_order_relaxed);
    return nullptr;
}

void LocalRemappingSet::EnsureMonoInstanceSetup(Object* object, int32_t instanceID)
{
    IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(object);
    if (host == nullptr)
        return;
    ContentLoadFileContext& frontend = *m_Context.frontend;
    auto found = frontend.scriptReferences.find(instanceID);
    if (found == frontend.scriptReferences.end())
        return;
    const LocalSerializedObjectIdentifier reference = found->second;
    frontend.scriptReferences.erase(found);
    int32_t scriptID = 0;
    Object* script = nullptr;
    Resolve(reference, scriptID, &script);
    if (script == nullptr || !script->IsDerivedFrom<MonoScript>())
        return;
    host->SetScript(scriptID, ScriptingObjectPtr());
}
