#include "Runtime/Serialize/BlobWrite.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// The copy data of a null pointer: ReduceCopyImpl leaves it alone.
constexpr size_t kNoCopy = 0xfffff;

// The targets whose pointers are 64 bits wide, and the running player.
bool TargetUses64BitOffsets(BuildTargetPlatform target)
{
    return target == kNoBuildTarget || target == 19 || target == 24;
}

size_t RoundUp(size_t value, size_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
} // namespace

BlobWrite::BlobWrite(dynamic_array<uint8_t, 16>& data, TransferInstructionFlags flags, BuildTargetPlatform target)
    : m_Data(data), m_TargetPlatform(target), m_Use64BitOffsets(TargetUses64BitOffsets(target)),
      m_Context(kMemTempAlloc), m_Redirections(kMemTempAlloc)
{
    m_Flags = flags;
    m_Context.reserve(15);
}

void BlobWrite::Push(size_t size, const void*, size_t align)
{
    const size_t position = RoundUp(m_Data.size(), align);
    m_Context.push_back({position, 0, size});
    m_Data.resize_initialized(position + size, 0, kResizePolicyDouble);
    m_NeedsPush = false;
}

void BlobWrite::Pop()
{
    m_Context.pop_back();
    // A blob with a wrong offset must not be mistaken for one that can be used.
    if (m_Context.empty() && m_Failed)
        m_Data.clear();
}

BlobWrite::TypeContext* BlobWrite::OpenContext()
{
    AssertMsg(!m_Context.empty(), "a blob field is written outside any structure");
    return m_Context.empty() ? nullptr : &m_Context.back();
}

void BlobWrite::WriteField(const void* data, size_t size, size_t alignment)
{
    TypeContext* context = OpenContext();
    if (context == nullptr)
        return;
    const size_t cursor = RoundUp(context->cursor, alignment);
    // Only a structure whose fields differ between measuring and writing gets here.
    AssertMsg(cursor + size <= context->size, "a blob field lies outside its structure's layout");
    if (cursor + size > context->size)
        return;
    memcpy(m_Data.data() + context->start + cursor, data, size);
    context->cursor = cursor + size;
}

bool BlobWrite::FitsOffset(int64_t offset) const
{
    return m_Use64BitOffsets || (offset >= INT32_MIN && offset <= INT32_MAX);
}

void BlobWrite::WriteOffsetAt(size_t position, int64_t offset)
{
    if (m_Use64BitOffsets)
    {
        memcpy(m_Data.data() + position, &offset, sizeof(offset));
        return;
    }
    const int32_t narrow = int32_t(offset);
    memcpy(m_Data.data() + position, &narrow, sizeof(narrow));
}

void BlobWrite::TransferPtrImpl(bool notNull, ReduceCopyData* copy, size_t align)
{
    m_NeedsPush = notNull;
    TypeContext* context = OpenContext();
    if (context == nullptr)
        return;
    const size_t width = BlobSize::PointerLayout(m_Use64BitOffsets).size;
    const size_t pointer = context->start + RoundUp(context->cursor, width);
    const size_t target = notNull ? RoundUp(m_Data.size(), align) : 0;
    int64_t offset = notNull ? int64_t(target) - int64_t(pointer) : 0;
    if (!FitsOffset(offset))
    {
        if (!m_Failed)
            ErrorStringMsg("A blob offset of %lld bytes does not fit the 32-bit offsets of build target %d; the blob "
                           "is not written.",
                           static_cast<long long>(offset), m_TargetPlatform);
        m_Failed = true;
        offset = 0;
    }
    if (m_Use64BitOffsets)
        TransferBasicData(offset);
    else
    {
        int32_t narrow = int32_t(offset);
        TransferBasicData(narrow);
    }
    if (copy != nullptr)
        *copy = notNull ? ReduceCopyData{pointer, target, m_Data.size()} : ReduceCopyData{kNoCopy, kNoCopy, kNoCopy};
}

bool BlobWrite::OverlapsOpenStructure(size_t position, size_t size) const
{
    for (const TypeContext& context : m_Context)
    {
        if (position < context.start + context.size && context.start < position + size)
            return true;
    }
    return false;
}

bool BlobWrite::PointsBefore(size_t position) const
{
    for (const Redirection& redirection : m_Redirections)
    {
        if (redirection.pointerPosition >= position && redirection.targetPosition < position)
            return true;
    }
    return false;
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& copy, size_t step)
{
    if (!m_ReduceCopy || m_Failed || copy.targetPosition == kNoCopy || copy.targetPosition == 0)
        return;
    const size_t target = copy.targetPosition;
    const size_t size = m_Data.size() - target;
    if (size == 0 || PointsBefore(target))
        return;
    const size_t stride = step != 0 ? step : 1;
    // Only bytes that stay are candidates: whole below the blob's size before the pointee, and
    // outside the structures still being written, whose later fields and pointers may yet change.
    for (size_t candidate = 0; candidate + size <= copy.sizeBefore; candidate += stride)
    {
        if (OverlapsOpenStructure(candidate, size) ||
            memcmp(m_Data.data() + candidate, m_Data.data() + target, size) != 0)
            continue;
        const int64_t offset = int64_t(candidate) - int64_t(copy.pointerPosition);
        if (!FitsOffset(offset))
            continue;
        WriteOffsetAt(copy.pointerPosition, offset);
        m_Data.resize_uninitialized(copy.sizeBefore);
        size_t kept = 0;
        for (const Redirection& redirection : m_Redirections)
        {
            if (redirection.pointerPosition < copy.sizeBefore)
                m_Redirections[kept++] = redirection;
        }
        m_Redirections.resize_uninitialized(kept);
        m_Redirections.push_back({copy.pointerPosition, candidate});
        return;
    }
}
