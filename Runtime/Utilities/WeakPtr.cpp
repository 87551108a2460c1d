#include "Runtime/Utilities/WeakPtr.h"

std::atomic<int32_t> WeakPtrSharedData::s_GlobalCountBase{0};

WeakPtrSharedData::WeakPtrSharedData(const MemLabelId& label) : m_Label(label), m_RefCount(1)
{
    s_GlobalCountBase.fetch_add(1, std::memory_order_relaxed);
}

WeakPtrSharedData::~WeakPtrSharedData()
{
    s_GlobalCountBase.fetch_sub(1, std::memory_order_relaxed);
}

void WeakPtrSharedData::Release()
{
    // Acquire-release: the thread that frees the block sees every other holder's last use of it.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId label = m_Label;
    void* block = dynamic_cast<void*>(this);
    this->~WeakPtrSharedData();
    OXLEN_FREE(label, block);
}
