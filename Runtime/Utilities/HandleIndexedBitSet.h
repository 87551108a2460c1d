#pragma once
// Owner-side views of a bit set that a HandleManager keeps per handle: constructing one registers
// the bit array with the manager, destroying it unregisters (and frees) it. The manager holds the
// address of the bit pointer, so these objects never move; destroy them before their manager.
#include <cstdint>

#include "Runtime/Utilities/BitSetUtility.h"
#include "Runtime/Utilities/HandleManager.h"

class HandleIndexedBitSet
{
public:
    HandleIndexedBitSet(HandleManager& manager, bool initialValue) : m_Manager(manager)
    {
        m_Manager.RegisterBitSet(&m_Bits, nullptr, initialValue);
    }
    ~HandleIndexedBitSet() { m_Manager.UnregisterBitSet(&m_Bits); }
    HandleIndexedBitSet(const HandleIndexedBitSet&) = delete;
    HandleIndexedBitSet& operator=(const HandleIndexedBitSet&) = delete;

    bool Test(int32_t handle) const { return BitSetUtility::IsBitSet(m_Bits, handle); }
    void Set(int32_t handle, bool value) { BitSetUtility::SetBit(m_Bits, handle, value); }
    const uint32_t* GetBits() const { return m_Bits; }

private:
    HandleManager& m_Manager;
    uint32_t* m_Bits = nullptr;
};

// The same with a count of set bits that the manager and Set keep current.
class HandleIndexedCountedBitSet
{
public:
    HandleIndexedCountedBitSet(HandleManager& manager, bool initialValue) : m_Manager(manager)
    {
        m_Manager.RegisterBitSet(&m_Bits, &m_Count, initialValue);
    }
    ~HandleIndexedCountedBitSet() { m_Manager.UnregisterBitSet(&m_Bits); }
    HandleIndexedCountedBitSet(const HandleIndexedCountedBitSet&) = delete;
    HandleIndexedCountedBitSet& operator=(const HandleIndexedCountedBitSet&) = delete;

    bool Test(int32_t handle) const { return BitSetUtility::IsBitSet(m_Bits, handle); }
    void Set(int32_t handle, bool value)
    {
        if (Test(handle) == value)
            return;
        BitSetUtility::SetBit(m_Bits, handle, value);
        m_Count += value ? 1 : -1;
    }
    int32_t GetCount() const { return m_Count; }
    const uint32_t* GetBits() const { return m_Bits; }

private:
    HandleManager& m_Manager;
    uint32_t* m_Bits = nullptr;
    int32_t m_Count = 0;
};
