#include "Runtime/Scripting/RegisterAllInternalCalls.h"

#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

void RegisterAllInternalCalls()
{
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.registerInternalCalls.Invoke();
}

void RegisterInternalCalls(const InternalCallTable& table)
{
    for (size_t i = 0; i < table.count; ++i)
        scripting_add_internal_call(table.entries[i].name, table.entries[i].function);
}
