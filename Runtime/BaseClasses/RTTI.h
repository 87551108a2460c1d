#pragma once
// RTTI: the record describing one engine class (or one plain value type registered by name).
// Classes register their record at start-up; numbering then gives every record a dense depth-first
// index, so that "is D derived from B" is one subtraction and one comparison, and per-type tables
// are plain arrays. After numbering the records are only read, from any thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"

class Object;
struct ConstVariantRef;

struct RTTI
{
    typedef Object* (*ProduceFunction)(MemLabelId label, ObjectCreationMode mode);

    // The index of a record that is not numbered (before numbering, stripped and placeholder types).
    static constexpr uint32_t kUnassignedTypeIndex = 0x80000000u;
    // Numbered types (object and non-object types together) the registry holds.
    static constexpr uint32_t kMaxRuntimeTypeCount = 1024;

    const RTTI* baseType;
    ProduceFunction produceFunction;
    const char* className;
    const char* namespaceName;
    const char* moduleName;
    int32_t persistentTypeID;
    int32_t instanceSize;
    uint32_t typeIndex;
    uint32_t descendantCount;
    bool isAbstract;
    bool isSealed;
    bool isEditorOnly;
    bool isStripped;
    const ConstVariantRef* attributes;
    size_t attributeCount;

    // types[i] is the record whose typeIndex is i; count is 0 until numbering.
    struct RuntimeTypeArray
    {
        int32_t count;
        RTTI* types[kMaxRuntimeTypeCount];
    };

    static RuntimeTypeArray& GetRuntimeTypes();

    // Also true for the type itself; never true across two separate hierarchies, nor for an
    // unnumbered type on either side.
    bool IsDerivedFrom(const RTTI& base) const { return IsDerivedFromTypeIndex(typeIndex, base); }
    static bool IsDerivedFromTypeIndex(uint32_t derivedIndex, const RTTI& base)
    {
        return derivedIndex - base.typeIndex < base.descendantCount;
    }

    // "Namespace::Class", or the class name alone without a namespace; built under kMemTempAlloc.
    core::string GetFullName() const;
};

// The record every class and value type starts with until it registers.
inline constexpr RTTI kUnregisteredRTTI = {
    nullptr, nullptr, "[UNREGISTERED]", "", "undefined", -1, -1, RTTI::kUnassignedTypeIndex, 0, false, false, false,
    false, nullptr, 0};
