#pragma once
// Attributes of engine classes: constant values attached to a type's registration. A class lists
// them in a static RegisterAttributes(size_t& count) that RegisterOxlenClass copies into its record. Attribute types that have a map entry (AttributeMapContainer<A>::s_map) are
// tested in constant time by type index (HasAttribute); the others are found by walking a type's
// list.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/TypeContainer.h"

class Object;

// One attribute of a type: its attribute type and its value.
struct ConstVariantRef
{
    const RTTI* type;
    const void* value;

    template <typename A>
    static ConstVariantRef Of(const A& value)
    {
        return {TypeOf<A>(), &value};
    }
};

// The attribute types classes carry.
struct HasNoReferencesAttribute
{
};
struct HasNoGameReleaseDependenciesAttribute
{
};
struct ClassViolatesCreationContractAttribute
{
};
struct ExcludeFromPresetAttribute
{
};
struct LegacyPersistentTypeIDAttribute
{
    int32_t persistentTypeID;
};
struct RuntimeRemapFromPersistentTypeIDAttribute
{
    int32_t persistentTypeID;
};
// The accessor gives the object's managed-object host interface; its class belongs to scripting.
struct ManagedObjectHostAttribute
{
    void* (*getHost)(Object* object);
};

namespace detail
{
// The types that carry attribute A, as one bit per type index. Each entry links itself into the
// global list when its static initialiser runs; numbering then sets the bits.
struct AttributeMapEntry
{
    explicit AttributeMapEntry(const RTTI* attribute);
    AttributeMapEntry(const AttributeMapEntry&) = delete;
    AttributeMapEntry& operator=(const AttributeMapEntry&) = delete;

    bool Test(uint32_t typeIndex) const
    {
        return typeIndex < RTTI::kMaxRuntimeTypeCount && (typeBits[typeIndex / 32] >> (typeIndex % 32) & 1u) != 0;
    }
    void Set(uint32_t typeIndex) { typeBits[typeIndex / 32] |= 1u << (typeIndex % 32); }

    uint32_t typeBits[RTTI::kMaxRuntimeTypeCount / 32] = {};
    const RTTI* attributeType;
    AttributeMapEntry* next;

    static AttributeMapEntry* s_head;
};

template <typename A>
struct AttributeMapContainer
{
    static AttributeMapEntry s_map;
};

// Guarded by the language: the first unit that needs the entry builds it, once.
template <typename A>
AttributeMapEntry AttributeMapContainer<A>::s_map(TypeOf<A>());
} // namespace detail

// The three attribute types with a map entry.
extern template struct detail::AttributeMapContainer<HasNoReferencesAttribute>;
extern template struct detail::AttributeMapContainer<ManagedObjectHostAttribute>;
extern template struct detail::AttributeMapContainer<ClassViolatesCreationContractAttribute>;

// Whether the type carries attribute A; only for attribute types with a map entry.
template <typename A>
bool HasAttribute(const Oxlen::Type* type)
{
    return detail::AttributeMapContainer<A>::s_map.Test(type->typeIndex);
}

namespace Oxlen
{
struct TypeAttributes
{
    const Type* type;
    size_t attributeCount;
};

class TypeAttributesIterator
{
public:
    explicit TypeAttributesIterator(const TypeAttributes& attributes) : m_Attributes(attributes) {}

    bool IsValid() const { return m_Position < m_Attributes.attributeCount; }
    void Next() { ++m_Position; }
    const ConstVariantRef& GetCurrent() const { return m_Attributes.type->attributes[m_Position]; }

private:
    TypeAttributes m_Attributes;
    size_t m_Position = 0;
};
} // namespace Oxlen
