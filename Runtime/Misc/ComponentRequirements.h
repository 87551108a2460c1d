#pragma once
// Which component classes a class needs on the same game object, which it may not share one with,
// and which may occur more than once. Built once, on the first query, from every loaded module's
// requirement pairs and the built-in conflict and multiple-inclusion tables; so every module must be
// loaded before the first component is added. Main thread.
#include <functional>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"

struct ModuleSpec;
namespace Oxlen
{
class Type;
}

// Ordered by pointer, without duplicates.
using ComponentTypeSet =
    std::set<const Oxlen::Type*, std::less<const Oxlen::Type*>, stl_allocator<const Oxlen::Type*, kMemResourceId>>;

// A class without an entry gets an empty one; the reference stays valid until StaticDestroy.
const ComponentTypeSet& FindRequiredComponentsForComponent(const Oxlen::Type* type);
const ComponentTypeSet& FindConflictingComponents(const Oxlen::Type* type);
// Looked up for the exact class.
bool DoesComponentAllowMultipleInclusion(const Oxlen::Type* type);

void InitComponentRequirements();
// Adds each pair's required class to the class and every class derived from it; pairs naming an
// unregistered or stripped class are skipped.
void InitComponentRequirementsForModuleSpec(const ModuleSpec& moduleTable);
void AddConflictingClassIMPL(const Oxlen::Type* cls, const Oxlen::Type* conflict);

namespace ComponentRequirements
{
void StaticInitialize(void*);
void StaticDestroy(void*);
} // namespace ComponentRequirements
