#include "Runtime/Modules/ModuleRegistration.h"

#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/ContentLoad/ContentLoadModule.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Runtime/Export/CoreModuleBindings.h"
#include "Runtime/Modules/GameCenterModule.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Modules/ModuleSpec.h"

namespace
{
// What a module adds to the generated pattern (ModuleTable.def); every part may be left out.
struct ModuleHooks
{
    void (*registerClasses)() = nullptr;
    void (*fillRequiredComponents)(ModuleSpec& requirements) = nullptr;
    void (*exportBindings)() = nullptr;
    void (*initialize)() = nullptr;
    void (*cleanup)() = nullptr;
};

// The table's column values.
constexpr bool yes = true;
constexpr bool no = false;
} // namespace

#define OXLEN_MODULE_WITHOUT_REGISTRATION(Module)                                                                      \
    void RegisterModule_##Module() {}

#define OXLEN_MODULE(Module, ICalls, InitializeAndCleanup, ...)                                                        \
    namespace                                                                                                          \
    {                                                                                                                  \
    constexpr ModuleHooks k##Module##Hooks{__VA_ARGS__};                                                               \
    static_assert(ICalls || k##Module##Hooks.exportBindings == nullptr, #Module " has no internal calls to export");   \
    static_assert(InitializeAndCleanup ||                                                                              \
                      (k##Module##Hooks.initialize == nullptr && k##Module##Hooks.cleanup == nullptr),                 \
                  #Module " has no initialise and clean-up functions");                                                \
    constinit ModuleSpec s_##Module##Requirements;                                                                     \
    }                                                                                                                  \
    void RegisterModuleClassesGenerated_##Module()                                                                     \
    {                                                                                                                  \
        if (k##Module##Hooks.registerClasses != nullptr)                                                               \
            k##Module##Hooks.registerClasses();                                                                        \
    }                                                                                                                  \
    const ModuleSpec* Get##Module##ModuleSpec()                                                                        \
    {                                                                                                                  \
        if (k##Module##Hooks.fillRequiredComponents != nullptr)                                                        \
            k##Module##Hooks.fillRequiredComponents(s_##Module##Requirements);                                         \
        return &s_##Module##Requirements;                                                                              \
    }                                                                                                                  \
    void RegisterModuleICalls_##Module()                                                                               \
    {                                                                                                                  \
        if (k##Module##Hooks.exportBindings != nullptr)                                                                \
            k##Module##Hooks.exportBindings();                                                                         \
    }                                                                                                                  \
    void RegisterModule_##Module()                                                                                     \
    {                                                                                                                  \
        RegisterModuleClassesGenerated_##Module();                                                                     \
        ModuleManager& manager = ModuleManager::Get();                                                                 \
        manager.moduleSpecs.push_back(Get##Module##ModuleSpec());                                                      \
        manager.registerInternalCalls.Register(&RegisterModuleICalls_##Module);                                        \
        OXLEN_MODULE_REGISTER_LIFECYCLE_##InitializeAndCleanup(Module)                                                 \
    }                                                                                                                  \
    OXLEN_MODULE_LIFECYCLE_##InitializeAndCleanup(Module)

// Initialise does its work only while the flag is clear and then sets it; clean-up only while it is
// set, and then clears it.
#define OXLEN_MODULE_LIFECYCLE_yes(Module)                                                                             \
    namespace                                                                                                          \
    {                                                                                                                  \
    constinit bool s_##Module##Initialized = false;                                                                    \
    }                                                                                                                  \
    void InitializeModule_##Module()                                                                                   \
    {                                                                                                                  \
        if (s_##Module##Initialized)                                                                                   \
            return;                                                                                                    \
        if (k##Module##Hooks.initialize != nullptr)                                                                    \
            k##Module##Hooks.initialize();                                                                             \
        s_##Module##Initialized = true;                                                                                \
    }                                                                                                                  \
    void CleanupModule_##Module()                                                                                      \
    {                                                                                                                  \
        if (!s_##Module##Initialized)                                                                                  \
            return;                                                                                                    \
        if (k##Module##Hooks.cleanup != nullptr)                                                                       \
            k##Module##Hooks.cleanup();                                                                                \
        s_##Module##Initialized = false;                                                                               \
    }
#define OXLEN_MODULE_LIFECYCLE_no(Module)

#define OXLEN_MODULE_REGISTER_LIFECYCLE_yes(Module)                                                                    \
    manager.initializeModules.Register(&InitializeModule_##Module);                                                    \
    manager.cleanupModules.Register(&CleanupModule_##Module);
#define OXLEN_MODULE_REGISTER_LIFECYCLE_no(Module)

#include "Runtime/Modules/ModuleTable.def"
#undef OXLEN_MODULE_WITHOUT_REGISTRATION
#undef OXLEN_MODULE

void RegisterModulesGenerated()
{
#define OXLEN_MODULE_WITHOUT_REGISTRATION(Module) RegisterModule_##Module();
#define OXLEN_MODULE(Module, ...) RegisterModule_##Module();
#include "Runtime/Modules/ModuleTable.def"
#undef OXLEN_MODULE_WITHOUT_REGISTRATION
#undef OXLEN_MODULE
}
