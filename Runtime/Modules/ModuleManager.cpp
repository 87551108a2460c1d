#include "Runtime/Modules/ModuleManager.h"

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<ModuleManager> s_ModuleManager(kMemManagerId);
} // namespace

ModuleManager::ModuleManager() : moduleSpecs(kMemDynamicArray) {}

ModuleManager& ModuleManager::Get()
{
    return s_ModuleManager.Get();
}

void ModuleManager::Load()
{
    if (loaded)
        return;
    RegisterModulesGenerated();
    // Statics that module code registered take effect now; records that already ran do not run again.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    modulesLoaded.Invoke(*this);
    loaded = true;
}
