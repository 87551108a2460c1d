#include "Runtime/Serialize/TypeTreeIterator.h"

#include <atomic>
#include <cstring>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CommonString.h"

bool operator==(const TypeTreeString& a, const TypeTreeString& b)
{
    if (a.m_Buffer == b.m_Buffer)
        return true;
    if (a.m_Buffer == nullptr || b.m_Buffer == nullptr)
        return false;
    if (Oxlen::CommonString::IsInBuffer(a.m_Buffer) && Oxlen::CommonString::IsInBuffer(b.m_Buffer))
        return false;
    return strcmp(a.m_Buffer, b.m_Buffer) == 0;
}

const TypeTreeNode* TypeTreeIterator::GetNode() const
{
    return IsNull() ? nullptr : &m_TypeTreeData->m_Nodes[m_NodeIndex];
}

TypeTreeString TypeTreeIterator::Type() const
{
    return TypeTreeString{IsNull() ? nullptr : m_TypeTreeData->ResolveString(GetNode()->m_TypeStrOffset)};
}

TypeTreeString TypeTreeIterator::Name() const
{
    return TypeTreeString{IsNull() ? nullptr : m_TypeTreeData->ResolveString(GetNode()->m_NameStrOffset)};
}

uint32_t TypeTreeIterator::ByteOffset() const
{
    if (IsNull() || m_NodeIndex >= m_TypeTreeData->m_ByteOffsets.size())
        return 0xFFFFFFFFu;
    return m_TypeTreeData->m_ByteOffsets[m_NodeIndex];
}

uint8_t TypeTreeIterator::Level() const
{
    return m_TypeTreeData->m_Levels[m_NodeIndex];
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    if (IsNull())
        return TypeTreeIterator();
    const size_t next = m_NodeIndex + 1;
    if (next < m_TypeTreeData->m_Levels.size() && m_TypeTreeData->m_Levels[next] == Level() + 1)
        return At(next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (IsNull())
        return TypeTreeIterator();
    // Threads that search at once store the same answer.
    std::atomic_ref<int32_t> cached(m_TypeTreeData->m_NextIndex[m_NodeIndex]);
    const int32_t known = cached.load(std::memory_order_relaxed);
    if (known >= 0)
        return At(size_t(known));
    if (known == -2)
        return TypeTreeIterator();
    const dynamic_array<uint8_t>& levels = m_TypeTreeData->m_Levels;
    const uint8_t level = Level();
    for (size_t j = m_NodeIndex + 1; j < levels.size(); ++j)
    {
        if (levels[j] > level)
            continue;
        if (levels[j] == level)
        {
            cached.store(int32_t(j), std::memory_order_relaxed);
            return At(j);
        }
        cached.store(-2, std::memory_order_relaxed);
        return TypeTreeIterator();
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    if (IsNull() || Level() == 0)
        return TypeTreeIterator();
    const uint8_t fatherLevel = uint8_t(Level() - 1);
    for (size_t j = m_NodeIndex; j-- > 0;)
    {
        if (m_TypeTreeData->m_Levels[j] == fatherLevel)
            return At(j);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

TypeTreeIterator TypeTreeIterator::FindChild(core::string_ref name) const
{
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
    {
        const char* childName = child.Name().c_str();
        if (childName != nullptr && strlen(childName) == name.size() &&
            memcmp(childName, name.data(), name.size()) == 0)
            return child;
    }
    return TypeTreeIterator();
}
