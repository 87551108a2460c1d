#pragma once
// Hands out dense integer handles (0, 1, 2, ...) for systems that keep per-object data in parallel
// arrays, and owns those arrays: registered bit sets (one flag per handle, with an optional count
// of set flags) and registered plain-data arrays (one fixed-size record per handle), all sized to
// the handle capacity. A freed handle can be held back behind a number of later frees (the reuse
// delay) so that stale references do not reach a new owner at once.
//
// Owners register their arrays before the first Allocate, then allocate. Not thread-safe: one
// owner serialises every call.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class HandleManager
{
public:
    static constexpr int32_t kInvalidHandle = -1;

    HandleManager() = default;
    // Frees the registered arrays that are still registered.
    ~HandleManager();
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    // 0 reuses the most recently freed handle first; d >= 1 reuses the oldest freed handle once d
    // more handles were freed after it.
    void SetReuseDelay(uint32_t delay) { m_ReuseDelay = delay; }

    [[nodiscard]] int32_t Allocate();
    // Only live handles; double frees are not detected.
    void Free(int32_t handle);

    bool IsInValidHandleRange(int32_t handle) const { return handle >= 0 && handle < m_End; }
    // In range and not waiting in the free queue.
    bool IsValidHandle(int32_t handle) const;
    int32_t GetUsedHandleCount() const;
    int32_t GetCapacity() const { return m_Capacity; }
    // Forgets every handle; capacity and registered arrays stay.
    void ClearHandles();

    // `bits` is the owner's pointer, kept up to date by the manager. A null counter counts into the
    // manager's default counter. New handles get their bit set (and counted) when initialValue is
    // true, cleared otherwise.
    void RegisterBitSet(uint32_t** bits, int32_t* counter, bool initialValue);
    void UnregisterBitSet(uint32_t** bits);
    // New handles get a copy of *newValue, freed ones of *freedValue (both elementSize bytes, kept
    // by the owner for as long as the array is registered).
    void RegisterPodArray(uint32_t elementSize, void** array, const void* newValue, const void* freedValue);
    void UnregisterPodArray(void** array);

    // Reallocates one bit array when the number of 32-bit words changes; new words are zero.
    static void GrowBitSet(uint32_t** bits, int32_t oldCapacity, int32_t newCapacity);
    static void SetHandleArrayInvalid(int32_t* handles, size_t count);

private:
    struct BitSetRegistration
    {
        uint32_t** bits;
        int32_t* counter;
        bool initialValue;
    };
    struct PodArrayRegistration
    {
        uint32_t elementSize;
        void** array;
        const void* newValue;
        const void* freedValue;
    };

    int32_t TakeFreedHandle();
    void Grow();

    int32_t m_Capacity = 0;
    int32_t m_End = 0;
    int32_t m_DefaultCounter = 0;
    uint32_t m_ReuseDelay = 0;
    uint32_t m_FreeQueueReadIndex = 0;
    dynamic_array<int32_t> m_FreeQueue;
    dynamic_array<BitSetRegistration> m_BitSets;
    dynamic_array<PodArrayRegistration> m_PodArrays;
};
