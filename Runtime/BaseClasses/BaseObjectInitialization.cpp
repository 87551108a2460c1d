// The base-object start-up record: the type registry, then the object registry, which registers
// Object itself. Everything that registers classes or creates objects runs after it.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void InitializeBaseObjects(void*)
{
    TypeManager::InitializeGlobalInstance();
    Object::StaticInitialize();
}

void CleanupBaseObjects(void*)
{
    Object::StaticDestroy();
    TypeManager::CleanupGlobalInstance();
}

RegisterRuntimeInitializeAndCleanup s_BaseObjectRecord(&InitializeBaseObjects, &CleanupBaseObjects, 0);
} // namespace
