#pragma once
// 32-bit ids made of a 24-bit slot index and an 8-bit generation: a destroyed id whose slot was
// handed out again no longer compares equal to the new one, so Exists() tells stale ids apart.
// Slot 0 is reserved; indices 1 to 16777215 exist. Not thread-safe: one owner serialises calls.
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

struct UniqueSmallID
{
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;

    // Low 24 bits: the slot index (a free slot: the next free slot); high 8 bits: the generation.
    uint32_t value;

    uint32_t GetIndex() const { return value & kIndexMask; }
    uint32_t GetGeneration() const { return value >> 24; }
    friend bool operator==(UniqueSmallID a, UniqueSmallID b) { return a.value == b.value; }
    friend bool operator!=(UniqueSmallID a, UniqueSmallID b) { return a.value != b.value; }
};
static_assert(sizeof(UniqueSmallID) == 4, "ids are stored as 32-bit values");

class UniqueIDGenerator
{
public:
    explicit UniqueIDGenerator(const MemLabelId& label);
    UniqueIDGenerator(const UniqueIDGenerator&) = delete;
    UniqueIDGenerator& operator=(const UniqueIDGenerator&) = delete;

    [[nodiscard]] UniqueSmallID CreateID();
    [[nodiscard]] uint32_t CreatePureIndex() { return CreateID().GetIndex(); }
    // Only live ids; a double destroy is not detected. The slot keeps its generation.
    void DestroyID(UniqueSmallID id) { DestroyPureIndex(id.GetIndex()); }
    void DestroyPureIndex(uint32_t index);
    // Destroys every live id.
    void DestroyAllIndices();
    bool Exists(UniqueSmallID id) const;
    // Frees the slots; the generator is not used afterwards.
    void Cleanup();

private:
    dynamic_array<UniqueSmallID> m_Slots;
    int64_t m_FreeHead;
};
