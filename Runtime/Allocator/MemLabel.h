#pragma once
// Memory labels: every allocation names one. The label decides which allocator serves the
// block, which statistics bucket counts it and which allocation root owns it.
#include <cstdint>

enum MemLabelIdentifier : int32_t
{
#define OXLEN_MEM_LABEL(name, number) kMem##name##Id = number,
#include "Runtime/Allocator/MemLabelTable.def"
#undef OXLEN_MEM_LABEL
};

constexpr int32_t kMemLabelCount = 166;       // built-in labels 0-165
constexpr int32_t kMemLastTempLabel = 7;      // 0-7 are temporary labels
constexpr int32_t kMemFirstCustomLabel = 166; // custom labels 166-677
constexpr int32_t kMemMaxCustomAllocators = 512;

// Reference to an allocation root of the memory profiler; index 0xFFFFFFFF means no root.
struct AllocationRootWithSalt
{
    uint32_t m_Salt;
    uint32_t m_RootReferenceIndex;

    static const AllocationRootWithSalt kNoRoot;

    constexpr bool IsEmpty() const { return m_RootReferenceIndex == 0xFFFFFFFFu; }
    constexpr bool operator==(const AllocationRootWithSalt&) const = default;
};

inline constexpr AllocationRootWithSalt AllocationRootWithSalt::kNoRoot = {0, 0xFFFFFFFFu};

struct MemLabelId
{
    MemLabelIdentifier identifier;
    AllocationRootWithSalt rootReference;

    constexpr MemLabelId() : identifier(kMemDefaultId), rootReference(AllocationRootWithSalt::kNoRoot) {}
    constexpr MemLabelId(MemLabelIdentifier id, AllocationRootWithSalt root = AllocationRootWithSalt::kNoRoot)
        : identifier(id), rootReference(root)
    {
    }

    constexpr bool IsTempLabel() const { return identifier <= kMemLastTempLabel; }
    constexpr bool IsCustomLabel() const { return identifier >= kMemFirstCustomLabel; }
    constexpr bool HasRootReference() const { return !rootReference.IsEmpty(); }
};

#define OXLEN_MEM_LABEL(name, number) inline constexpr MemLabelId kMem##name{kMem##name##Id};
#include "Runtime/Allocator/MemLabelTable.def"
#undef OXLEN_MEM_LABEL
