#pragma once
// An array that never moves: the address space for its maximum length is reserved once, and pages
// are committed as it grows and decommitted as it shrinks. Elements on newly committed pages read
// as zero bytes. For trivially copyable T only; the array does not construct or destroy elements.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "External/platkit/Platkit_Memory.h"

// The untyped part: one reservation and its committed pages.
class GrowableArrayMMUBase
{
public:
    GrowableArrayMMUBase(const GrowableArrayMMUBase&) = delete;
    GrowableArrayMMUBase& operator=(const GrowableArrayMMUBase&) = delete;

protected:
    // Reserves pages for maximumCount elements and commits those of count. When the reservation or
    // the commit fails the array stays empty and cannot grow.
    GrowableArrayMMUBase(size_t count, size_t maximumCount, size_t elementSize);
    // Releases the whole reservation.
    ~GrowableArrayMMUBase();

    // Commits or decommits the pages between the old and the new length. False, with the length
    // unchanged, when count exceeds the maximum or the pages cannot be committed.
    bool Resize(size_t count, size_t elementSize);

    void* m_Base = nullptr;
    OxlenClassic::Platkit_Memory_PageSizeInfo m_PageSizeInfo = {};
    std::atomic<size_t> m_Count{0};
    size_t m_MaximumCount = 0;
    uint32_t m_Log2PageSize = 0;

private:
    uint64_t m_ReservedPages = 0;

    uint64_t PagesFor(size_t count, size_t elementSize) const;
};

template <typename T>
class GrowableArrayMMU : public GrowableArrayMMUBase
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowableArrayMMU(size_t count, size_t maximumCount) : GrowableArrayMMUBase(count, maximumCount, sizeof(T)) {}

    bool resize(size_t count) { return Resize(count, sizeof(T)); }

    size_t size() const { return m_Count.load(std::memory_order_acquire); }
    size_t max_size() const { return m_MaximumCount; }
    T* data() { return static_cast<T*>(m_Base); }
    const T* data() const { return static_cast<const T*>(m_Base); }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
};
