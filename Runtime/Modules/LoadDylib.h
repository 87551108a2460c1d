#pragma once
// Dynamic libraries opened by the engine and the lookup of their symbols by name (the managed
// runtime's C functions are bound this way). Main thread only; nothing here locks.

enum SymbolRequirement
{
    // A missing symbol is logged as an error.
    kSymbolRequired = 0,
    kSymbolOptional = 1,
};

// Opens the library at `path` (binding every symbol now) and records it; a path that was opened
// before returns its recorded handle. Null, with an error logged, when the loader cannot open it.
void* LoadDynamicLibrary(const char* path);

// The address of `name` in `library`, or null. `library` is a handle of the dynamic loader,
// including its search-every-image handle (RTLD_DEFAULT). With kSymbolRequired a missing symbol, or
// an error the loader reports, is logged.
void* LookupSymbol(void* library, const char* name, SymbolRequirement requirement);

// Closes `library` and forgets it if LoadDynamicLibrary opened it; any other handle is left alone.
void UnloadDynamicLibrary(void* library);
