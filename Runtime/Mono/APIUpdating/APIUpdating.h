#pragma once
// Resolution of managed types named in serialized data that managed code has since moved or
// renamed: the moved-from attribute names a class's former assembly, namespace or name, and the
// obsolete attribute can name the class that replaces an old one. Two process-wide caches, filled
// lazily and emptied after every unload of the managed domain. Any thread: the caches take their
// own locks; two threads may both fill the former-name cache with the same result.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace APIUpdating
{
namespace Caching
{
struct FQNKey
{
    core::string nameSpace;
    core::string assemblyName;
    core::string className;

    friend bool operator==(const FQNKey& a, const FQNKey& b)
    {
        return a.nameSpace == b.nameSpace && a.assemblyName == b.assemblyName && a.className == b.className;
    }

    struct HashGenerator
    {
        uint32_t operator()(const FQNKey& key) const;
    };
};

// Fills the former-name cache once.
void RefreshFQNCache();
// The replacement the obsolete attribute names (null when it does not exist), else the class.
ScriptingClassPtr GetClassRedirectionFromObsoleteAttribute(ScriptingClassPtr klass);
void Reset();
void OnRuntimeInitialized(void*);
void OnRuntimeUninitialized(void*);
} // namespace Caching

namespace Queries
{
// A former name wins over a class that bears the same name today; unknown names give null.
ScriptingClassPtr ResolveTypeFromName(const char* assemblyName, const char* nameSpace, const char* className);
// Follows obsolete redirections; null when the chain ends at a class that does not exist.
ScriptingClassPtr ResolvePotentialyRelocatedType(ScriptingClassPtr klass);
} // namespace Queries
} // namespace APIUpdating
