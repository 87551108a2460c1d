#include "Runtime/Modules/LoadDylib.h"

#include <dlfcn.h>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Library path to the handle the loader gave for it.
typedef core::hash_map<core::string, void*> LoadedLibraries;
RuntimeStatic<LoadedLibraries, true> s_LoadedLibraries(kMemHashMapId);

const char* LoaderError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "";
}
} // namespace

void* LoadDynamicLibrary(const char* path)
{
    const core::string key(path);
    LoadedLibraries::iterator found = s_LoadedLibraries->find(key);
    if (found != s_LoadedLibraries->end())
        return found->second;
    void* library = dlopen(path, RTLD_NOW);
    if (library == nullptr)
    {
        ErrorStringMsg("Could not load library %s : %s\n", path, LoaderError());
        return nullptr;
    }
    s_LoadedLibraries->insert(key, library);
    return library;
}

void* LookupSymbol(void* library, const char* name, SymbolRequirement requirement)
{
    // A symbol may legitimately be null: only the loader's own error state tells a failure apart.
    dlerror();
    void* symbol = dlsym(library, name);
    if (requirement == kSymbolRequired)
    {
        const char* error = dlerror();
        if (symbol == nullptr || error != nullptr)
            ErrorStringMsg("Could not load symbol %s : %s\n", name, error != nullptr ? error : "");
    }
    return symbol;
}

void UnloadDynamicLibrary(void* library)
{
    for (LoadedLibraries::iterator it = s_LoadedLibraries->begin(); it != s_LoadedLibraries->end(); ++it)
    {
        if (it->second != library)
            continue;
        dlclose(library);
        s_LoadedLibraries->erase(it);
        return;
    }
}
