#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Logging/Assert.h"

namespace
{
constexpr uint32_t kReservedSlot = 0x00FFFFFFu;
constexpr size_t kMaxSlotCount = size_t(UniqueSmallID::kIndexMask) + 1;
} // namespace

UniqueIDGenerator::UniqueIDGenerator(const MemLabelId& label) : m_Slots(label), m_FreeHead(1)
{
    m_Slots.push_back(UniqueSmallID{kReservedSlot});
}

UniqueSmallID UniqueIDGenerator::CreateID()
{
    if (m_FreeHead == static_cast<int64_t>(m_Slots.size()))
    {
        if (m_Slots.size() == kMaxSlotCount)
            FatalErrorString("UniqueIDGenerator: all 16777215 ids are in use");
        m_Slots.push_back(UniqueSmallID{uint32_t(m_Slots.size() + 1) & UniqueSmallID::kIndexMask});
    }
    const uint32_t index = uint32_t(m_FreeHead);
    UniqueSmallID& slot = m_Slots[index];
    // Slot 0 is never free, so a link of 0 stands for the end of the list: the slot count, which
    // no longer fits 24 bits once every index exists.
    const uint32_t next = slot.GetIndex();
    m_FreeHead = next == 0 ? static_cast<int64_t>(m_Slots.size()) : next;
    slot.value = ((slot.GetGeneration() + 1) & 0xFFu) << 24 | index;
    return slot;
}

void UniqueIDGenerator::DestroyPureIndex(uint32_t index)
{
    // An index outside the slots would write past them.
    const bool inRange = index != 0 && index < m_Slots.size();
    AssertMsg(inRange, "UniqueIDGenerator: destroying an id that was never created");
    if (!inRange)
        return;
    UniqueSmallID& slot = m_Slots[index];
    slot.value = (slot.value & ~UniqueSmallID::kIndexMask) | (uint32_t(m_FreeHead) & UniqueSmallID::kIndexMask);
    m_FreeHead = index;
}

void UniqueIDGenerator::DestroyAllIndices()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
        if (m_Slots[index].GetIndex() == index)
            DestroyPureIndex(index);
}

bool UniqueIDGenerator::Exists(UniqueSmallID id) const
{
    const uint32_t index = id.GetIndex();
    return index < m_Slots.size() && m_Slots[index] == id;
}

void UniqueIDGenerator::Cleanup()
{
    m_Slots.clear_dealloc();
    m_FreeHead = -1;
}
