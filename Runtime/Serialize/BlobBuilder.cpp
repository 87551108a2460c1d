#include "Runtime/Serialize/BlobBuilder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/Assert.h"

namespace
{
constexpr size_t kPageAlignment = 16;

size_t PaddingTo(size_t position, size_t align)
{
    const size_t remainder = align > 1 ? position % align : 0;
    return remainder != 0 ? align - remainder : 0;
}

// A page's memory starts this far into its block, so that its addresses and its blob offsets agree
// modulo the block's alignment: an allocation aligned in the blob is then aligned in memory too.
size_t PlacementOf(const BlobBuilder::Page& page)
{
    return page.offset % kPageAlignment;
}

// Bytes of the page that lie in its memory; padding beyond it is zeros.
size_t StoredBytes(const BlobBuilder::Page& page)
{
    return std::min(page.used, page.capacity);
}
} // namespace

BlobBuilder::BlobBuilder(MemLabelId label, size_t pageSize) : m_PageSize(pageSize), m_Pages(label)
{
    AssertMsg(pageSize != 0 && (pageSize & (pageSize - 1)) == 0, "the page size of a blob builder is a power of two");
    AddPage(0, pageSize);
}

BlobBuilder::~BlobBuilder()
{
    for (Page& page : m_Pages)
        OXLEN_FREE(m_Pages.get_memory_label(), page.m_Data - PlacementOf(page));
}

BlobBuilder::Page& BlobBuilder::AddPage(size_t offset, size_t capacity)
{
    Page page = {nullptr, offset, 0, capacity};
    const size_t placement = PlacementOf(page);
    uint8_t* block =
        static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Pages.get_memory_label(), placement + capacity, kPageAlignment));
    memset(block, 0, placement + capacity);
    page.m_Data = block + placement;
    m_Pages.push_back(page);
    return m_Pages.back();
}

void* BlobBuilder::Allocate(size_t size, size_t align)
{
    Page& last = m_Pages.back();
    const size_t padding = PaddingTo(last.offset + last.used, align);
    if (last.used + padding + size < last.capacity)
    {
        uint8_t* result = last.m_Data + last.used + padding;
        last.used += padding + size;
        return result;
    }
    last.used += padding;
    const size_t capacity = (std::max(size, m_PageSize) + m_PageSize - 1) / m_PageSize * m_PageSize;
    Page& page = AddPage(last.offset + last.used, capacity);
    page.used = size;
    return page.m_Data;
}

size_t BlobBuilder::CountBlobSize() const
{
    const Page& last = m_Pages.back();
    return last.offset + last.used;
}

void BlobBuilder::CreateBlob(dynamic_array<uint8_t>& out) const
{
    out.resize_uninitialized(CountBlobSize(), kResizePolicyExact);
    CopyBlob(out.data());
}

void BlobBuilder::CopyBlob(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (const Page& page : m_Pages)
    {
        const size_t stored = StoredBytes(page);
        if (stored != 0)
            memcpy(out + page.offset, page.m_Data, stored);
        if (page.used > stored)
            memset(out + page.offset + stored, 0, page.used - stored);
    }
}

int BlobBuilder::PtrToOffset(const void* pointer) const
{
    const uintptr_t address = uintptr_t(pointer);
    for (size_t i = m_Pages.size(); i-- != 0;)
    {
        const Page& page = m_Pages[i];
        const uintptr_t begin = uintptr_t(page.m_Data);
        if (address >= begin && address <= begin + StoredBytes(page))
            return int(address - begin + page.offset);
    }
    return 0;
}
