#include "Runtime/Misc/ComponentRequirements.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Modules/ModuleSpec.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using TypeToSetMap = std::map<const Oxlen::Type*, ComponentTypeSet, std::less<const Oxlen::Type*>,
                              stl_allocator<std::pair<const Oxlen::Type* const, ComponentTypeSet>, kMemResourceId>>;
using SortedTypes = std::vector<const Oxlen::Type*, stl_allocator<const Oxlen::Type*, kMemResourceId>>;

struct Tables
{
    TypeToSetMap required;
    TypeToSetMap conflicting;
    SortedTypes multipleInclusion;
};

Tables* gTables = nullptr;
bool gAreRequirementsInitialized = false;

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsLifetime(&ComponentRequirements::StaticInitialize,
                                                                    &ComponentRequirements::StaticDestroy, 0);

bool IsNumbered(const Oxlen::Type* type)
{
    return type != nullptr && type->GetRuntimeTypeIndex() != RTTI::kUnassignedTypeIndex;
}

// A row declared on a base class holds for every class derived from it.
void AddToClassAndDerived(TypeToSetMap& map, const Oxlen::Type* cls, const Oxlen::Type* entry)
{
    if (!IsNumbered(cls) || !IsNumbered(entry))
        return;
    dynamic_array<const Oxlen::Type*, 0> derived(kMemTempAlloc);
    cls->FindAllDerivedClasses(derived, Oxlen::kAllTypes);
    for (const Oxlen::Type* type : derived)
        map[type].insert(entry);
    map[cls].insert(entry);
}

Tables& GetTables()
{
    InitComponentRequirements();
    return *gTables;
}
} // namespace

void ComponentRequirements::StaticInitialize(void*)
{
    gTables = OXLEN_NEW(Tables, kMemResource)();
}

void ComponentRequirements::StaticDestroy(void*)
{
    OXLEN_DELETE(gTables, kMemResource);
    gTables = nullptr;
    gAreRequirementsInitialized = false;
}

void InitComponentRequirementsForModuleSpec(const ModuleSpec& moduleTable)
{
    for (uint64_t i = 0; i < moduleTable.count; ++i)
        AddToClassAndDerived(gTables->required, moduleTable.pairs[i].component, moduleTable.pairs[i].required);
}

void AddConflictingClassIMPL(const Oxlen::Type* cls, const Oxlen::Type* conflict)
{
    AddToClassAndDerived(gTables->conflicting, cls, conflict);
}

void InitComponentRequirements()
{
    if (gAreRequirementsInitialized)
        return;
    if (gTables == nullptr)
        ComponentRequirements::StaticInitialize(nullptr);
    gAreRequirementsInitialized = true;
    gTables->required.clear();
    gTables->conflicting.clear();
    gTables->multipleInclusion.clear();

    InitComponentRequirementsForModuleSpec(*GetCoreModuleSpec());
    for (const ModuleSpec* moduleTable : ModuleManager::Get().moduleSpecs)
        InitComponentRequirementsForModuleSpec(*moduleTable);

#define OXLEN_COMPONENT_CONFLICT(cls, conflict)                                                                        \
    AddConflictingClassIMPL(Oxlen::Type::FindTypeByName(#cls), Oxlen::Type::FindTypeByName(#conflict));
#define OXLEN_MULTIPLE_INCLUSION(cls)                                                                                  \
    if (const Oxlen::Type* type = Oxlen::Type::FindTypeByName(#cls))                                                   \
        gTables->multipleInclusion.push_back(type);
#include "Runtime/Misc/ComponentRequirementsTables.def"
#undef OXLEN_COMPONENT_CONFLICT
#undef OXLEN_MULTIPLE_INCLUSION
    std::sort(gTables->multipleInclusion.begin(), gTables->multipleInclusion.end());
}

const ComponentTypeSet& FindRequiredComponentsForComponent(const Oxlen::Type* type)
{
    return GetTables().required[type];
}

const ComponentTypeSet& FindConflictingComponents(const Oxlen::Type* type)
{
    return GetTables().conflicting[type];
}

bool DoesComponentAllowMultipleInclusion(const Oxlen::Type* type)
{
    const SortedTypes& types = GetTables().multipleInclusion;
    return std::binary_search(types.begin(), types.end(), type);
}
