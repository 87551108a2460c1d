#pragma once
// The functions of the generated module registration pattern, declared for every module of
// ModuleTable.def. Only ModuleManager::Load calls RegisterModulesGenerated, and only it calls the
// RegisterModule_<Module> functions; the others are what those register with the manager.
struct ModuleSpec;

// Registers every module, in table order.
void RegisterModulesGenerated();

#define OXLEN_MODULE_WITHOUT_REGISTRATION(Module) void RegisterModule_##Module();
#define OXLEN_MODULE(Module, ICalls, InitializeAndCleanup, ...)                                                        \
    void RegisterModule_##Module();                                                                                    \
    void RegisterModuleClassesGenerated_##Module();                                                                    \
    const ModuleSpec* Get##Module##ModuleSpec();                                                                       \
    void RegisterModuleICalls_##Module();                                                                              \
    OXLEN_MODULE_LIFECYCLE_DECLARATIONS_##InitializeAndCleanup(Module)
#define OXLEN_MODULE_LIFECYCLE_DECLARATIONS_yes(Module)                                                                \
    void InitializeModule_##Module();                                                                                  \
    void CleanupModule_##Module();
#define OXLEN_MODULE_LIFECYCLE_DECLARATIONS_no(Module)
#include "Runtime/Modules/ModuleTable.def"
#undef OXLEN_MODULE_WITHOUT_REGISTRATION
#undef OXLEN_MODULE
#undef OXLEN_MODULE_LIFECYCLE_DECLARATIONS_yes
#undef OXLEN_MODULE_LIFECYCLE_DECLARATIONS_no
