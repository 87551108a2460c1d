#pragma once
// Oxlen::Type: the runtime type record as the rest of the engine sees it. Every record, from a
// class's TypeContainer<T>::rtti to a deserialization placeholder, is an Oxlen::Type, so a record
// pointer converts to a Type pointer without a lookup. Queries read records that numbering has
// finished; they are lock-free and may run on any thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/RTTI.h"

template <typename T, size_t Align>
class dynamic_array;

namespace Oxlen
{
struct TypeAttributes;

enum CaseSensitivityOptions
{
    kCaseSensitive = 0,
    kCaseInsensitive = 1,
};

enum TypeFilterOptions
{
    kAllTypes = 0,
    kOnlyNonAbstract = 1,
};

class Type : public RTTI
{
public:
    static const Type* FromRTTI(const RTTI* record) { return static_cast<const Type*>(record); }

    // Null when no class of that name is registered; stripped classes are never found by name.
    static const Type* FindTypeByName(const char* name, CaseSensitivityOptions options = kCaseSensitive);
    // Null when the id is not registered; stripped classes are found.
    static const Type* FindTypeByPersistentTypeID(int32_t persistentTypeID);
    // The placeholder record of an id no class claims, made on first request and owned by the type
    // manager; never null. Thread-safe.
    static const Type* GetDeserializationStubForPersistentTypeID(int32_t persistentTypeID);

    // Appends this type and every type derived from it, in type-index order.
    void FindAllDerivedClasses(dynamic_array<const Type*, 0>& result, TypeFilterOptions options) const;
    void GetAttributes(TypeAttributes& out) const;

    const char* GetName() const { return className; }
    const Type* GetBaseClass() const { return FromRTTI(baseType); }
    uint32_t GetRuntimeTypeIndex() const { return typeIndex; }
    bool IsDerivedFrom(const Type* base) const { return RTTI::IsDerivedFrom(*base); }
};
} // namespace Oxlen
