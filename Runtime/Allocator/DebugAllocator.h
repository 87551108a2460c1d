#pragma once
// "ALLOC_DEBUG": finds overruns and use of freed memory. Every block gets a mapping of its own
// that ends with a guard page, and the block is placed to end right before it; a free unmaps the
// whole mapping. When switched on it serves every built-in label and no other allocator exists.
// Each block costs at least two pages.
//
// Any thread may allocate and free; only the statistics update takes the mutex.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DiagnosticSwitchEnumImpl.h"

class DebugAllocator final : public BaseAllocator
{
public:
    enum ProtectionMode : int32_t
    {
        NoProtection = 0,        // guard page left read-write
        WriteProtection = 1,     // guard page read-only
        ReadWriteProtection = 2, // guard page inaccessible and handed back to the system
    };

    // The 24 bytes in front of every block.
    struct Header
    {
        uint64_t requestedSize;
        uint16_t offsetInMapping; // from the mapping's start to the block
        uint16_t overhead;        // mapping size - requested size
        uint32_t marker;          // kLiveMarker while the block is live, 0 after the free
        uint64_t profilerHeader;  // the block's allocation-root word
    };

    static constexpr uint32_t kLiveMarker = 0x0D09F00D;

    explicit DebugAllocator(const char* name);

    void SetProtectionMode(ProtectionMode mode) { m_ProtectionMode = mode; }
    ProtectionMode GetProtectionMode() const { return static_cast<ProtectionMode>(m_ProtectionMode); }

    // Null when the mapping fails or alignment + two pages do not fit the 16-bit header fields.
    void* Allocate(size_t size, int alignment) override;
    // On failure the old block stays valid.
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // Reads the marker in front of the block: only pointers of live blocks of some allocator may be passed
    // (those of the system heap are refused without reading).
    bool Contains(const void* block) const override;
    bool ValidateIntegrity(const void* block) override;
    size_t GetPtrSize(const void* block) const override;
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    void* GetProfilerHeader(const void* block) const override;

    // "NoProtection", "WriteProtection", "ReadWriteProtection", else "<UNKNOWN>".
    static const char* ProtectionModeToString(int32_t mode);

private:
    static Header* HeaderOf(const void* block)
    {
        return reinterpret_cast<Header*>(static_cast<char*>(const_cast<void*>(block)) - sizeof(Header));
    }

    uint64_t m_PageSize;
    int32_t m_ProtectionMode = ReadWriteProtection;
    Mutex m_Mutex;
};

static_assert(sizeof(DebugAllocator::Header) == 24);
static_assert(offsetof(DebugAllocator::Header, offsetInMapping) == 8);
static_assert(offsetof(DebugAllocator::Header, overhead) == 10);
static_assert(offsetof(DebugAllocator::Header, marker) == 12);
static_assert(offsetof(DebugAllocator::Header, profilerHeader) == 16);

// "-diag-debug-allocator-protection-mode": the guard page's protection when the debug allocator is used.
extern DiagnosticSwitchEnumImpl<DebugAllocator::ProtectionMode> gDiagDebugAllocatorProtectionMode;
