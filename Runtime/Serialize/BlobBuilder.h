#pragma once
// BlobBuilder: an allocator that lays out a blob as it is built. It hands out memory from pages
// whose bytes already sit at their final blob offsets (alignment is counted in blob offsets, and a
// page's memory is placed so that its addresses agree with its offsets up to 16 bytes), so that a
// structure may be assembled in place and CreateBlob copies the pages one after another into one
// block. Memory stays valid and in place until the builder is destroyed; nothing is freed singly.
// One thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/DynamicArray.h"

class BlobBuilder
{
public:
    struct Page
    {
        // Zero-filled at allocation; owned.
        uint8_t* m_Data;
        // The blob offset of the page's first byte.
        size_t offset;
        // Bytes used, alignment padding included; the padding before a page that an allocation
        // opened may run past the capacity and is zeros in the blob.
        size_t used;
        size_t capacity;
    };

    // The first page, of `pageSize` bytes (a power of two), starts at offset 0.
    BlobBuilder(MemLabelId label, size_t pageSize);
    BlobBuilder(const BlobBuilder&) = delete;
    BlobBuilder& operator=(const BlobBuilder&) = delete;

    // `size` bytes at the next multiple of `align` in the blob, zero-filled.
    virtual void* Allocate(size_t size, size_t align);
    // Nothing: memory lives until the builder is destroyed.
    virtual void Deallocate(void*) {}
    // Last, so that Allocate and Deallocate stay the first virtual operations.
    virtual ~BlobBuilder();

    size_t CountBlobSize() const;
    // `out` becomes the blob: CountBlobSize() bytes.
    void CreateBlob(dynamic_array<uint8_t>& out) const;
    // The same into memory of CountBlobSize() bytes.
    void CopyBlob(void* destination) const;
    // The blob offset of a pointer into a page (its end included); 0 when no page holds it.
    int PtrToOffset(const void* pointer) const;

private:
    Page& AddPage(size_t offset, size_t capacity);

    size_t m_PageSize;
    dynamic_array<Page> m_Pages;
};
