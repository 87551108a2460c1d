#pragma once
// AllowNameConversions: older names of fields, by (type name, current field name), for the readers
// that find fields by name (the type-tree-driven reader and the JSON reader). Names compare
// byte-wise. Keys and older names are borrowed pointers unless the table owns its strings, in which
// case each older name is copied under kMemSerialization. The global table exists from static
// initialisation to clean-up; classes fill it in their class initialisation, and it is only read
// afterwards.
#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"

class AllowNameConversions
{
public:
    struct CompareNames
    {
        bool operator()(const char* a, const char* b) const;
    };
    struct Key
    {
        const char* typeName;
        const char* fieldName;
    };
    struct CompareKeys
    {
        bool operator()(const Key& a, const Key& b) const;
    };
    typedef std::set<const char*, CompareNames, stl_allocator<const char*, kMemSerializationId>> OldNames;

    explicit AllowNameConversions(bool ownsStrings) : m_OwnsStrings(ownsStrings) {}
    ~AllowNameConversions();
    AllowNameConversions(const AllowNameConversions&) = delete;
    AllowNameConversions& operator=(const AllowNameConversions&) = delete;

    // A name registered already keeps its one entry.
    void Register(const char* typeName, const char* oldName, const char* newName);
    // Null when the field has no older names.
    const OldNames* Find(const char* typeName, const char* fieldName) const;

private:
    typedef std::map<Key, OldNames, CompareKeys, stl_allocator<std::pair<const Key, OldNames>, kMemSerializationId>>
        Table;

    Table m_Table;
    bool m_OwnsStrings;
};

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName);
// Under the name of the class and of every class derived from it that is not abstract; nothing for a
// class the type registry does not know.
void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName);
// Null for a null table and for a field without older names.
const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table,
                                                              const char* typeName, const char* fieldName);
// Null outside static initialisation and clean-up.
AllowNameConversions* GetGlobalAllowNameConversions();
