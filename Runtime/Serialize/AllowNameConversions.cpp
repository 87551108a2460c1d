#include "Runtime/Serialize/AllowNameConversions.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringComparison.h"

namespace
{
AllowNameConversions* s_GlobalNameConversions = nullptr;

void InitializeGlobalNameConversion(void*)
{
    s_GlobalNameConversions = OXLEN_NEW_AUTOLABEL(AllowNameConversions, kMemSerialization, "Managers",
                                                  "SerializationBackwardsCompatibility", false);
}

void CleanupGlobalNameConversion(void*)
{
    OXLEN_DELETE(s_GlobalNameConversions, kMemSerialization);
}

RegisterRuntimeInitializeAndCleanup s_GlobalNameConversionRecord(InitializeGlobalNameConversion,
                                                                 CleanupGlobalNameConversion, 0);

char* CopyName(const char* name)
{
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(OXLEN_MALLOC(kMemSerialization, size));
    memcpy(copy, name, size);
    return copy;
}
} // namespace

bool AllowNameConversions::CompareNames::operator()(const char* a, const char* b) const
{
    return StrCmp(a, b) < 0;
}

bool AllowNameConversions::CompareKeys::operator()(const Key& a, const Key& b) const
{
    const int types = StrCmp(a.typeName, b.typeName);
    return types != 0 ? types < 0 : StrCmp(a.fieldName, b.fieldName) < 0;
}

AllowNameConversions::~AllowNameConversions()
{
    if (!m_OwnsStrings)
        return;
    for (auto& entry : m_Table)
    {
        for (const char* name : entry.second)
            OXLEN_FREE(kMemSerialization, const_cast<char*>(name));
    }
}

void AllowNameConversions::Register(const char* typeName, const char* oldName, const char* newName)
{
    OldNames& names = m_Table[Key{typeName, newName}];
    if (!m_OwnsStrings)
    {
        names.insert(oldName);
        return;
    }
    char* copy = CopyName(oldName);
    if (!names.insert(copy).second)
        OXLEN_FREE(kMemSerialization, copy);
}

const AllowNameConversions::OldNames* AllowNameConversions::Find(const char* typeName, const char* fieldName) const
{
    const auto found = m_Table.find(Key{typeName, fieldName});
    return found != m_Table.end() ? &found->second : nullptr;
}

void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName)
{
    table.Register(typeName, oldName, newName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    RegisterAllowNameConversion(*s_GlobalNameConversions, typeName, oldName, newName);
}

void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByName(typeName);
    if (type == nullptr)
        return;
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    type->FindAllDerivedClasses(types, Oxlen::kOnlyNonAbstract);
    for (const Oxlen::Type* derived : types)
        RegisterAllowNameConversion(derived->GetName(), oldName, newName);
}

const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table,
                                                              const char* typeName, const char* fieldName)
{
    return table != nullptr ? table->Find(typeName, fieldName) : nullptr;
}

AllowNameConversions* GetGlobalAllowNameConversions()
{
    return s_GlobalNameConversions;
}
