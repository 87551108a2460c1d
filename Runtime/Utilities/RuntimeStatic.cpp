#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

#include "Runtime/Threads/AutoReadWriteLockT.h"

RuntimeStaticBase::RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, const char* areaName,
                                     const char* objectName,
                                     RegisterRuntimeInitializeAndCleanup::CallbackFunction initialize,
                                     RegisterRuntimeInitializeAndCleanup::CallbackFunction cleanup)
    : m_Instance(nullptr), m_Label(label), m_Alignment(alignment), m_Registration(initialize, cleanup, 0, this)
{
    Setup(areaName, objectName);
}

namespace
{
void CopyName(char (&destination)[RuntimeStaticBase::kMaxNameLength + 1], const char* name)
{
    const size_t length = name != nullptr ? strnlen(name, RuntimeStaticBase::kMaxNameLength) : 0;
    if (length != 0)
        memcpy(destination, name, length);
    destination[length] = '\0';
}
} // namespace

void RuntimeStaticBase::Setup(const char* areaName, const char* objectName)
{
    CopyName(m_AreaName, areaName);
    CopyName(m_ObjectName, objectName);
}

void RuntimeStaticBase::InitializeImpl(size_t size, ConstructFunction construct)
{
    bool pushedRoot = false;
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_Lock);
        if (m_Instance.load(std::memory_order_acquire) != nullptr)
            return; // another thread or the registered initialisation got here first
        void* block = malloc_internal(size, m_Alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (m_AreaName[0] != '\0')
            m_Label.rootReference = assign_allocation_root(block, size, m_Label, m_AreaName, m_ObjectName);
        // Everything the constructor allocates is charged to the static.
        pushedRoot = push_allocation_root(m_Label, false);
        m_Instance.exchange(construct(block, m_Label), std::memory_order_acq_rel);
        m_Registration.MarkInitialized();
    }
    if (pushedRoot)
        pop_allocation_root();
}

void RuntimeStaticBase::ReleaseInstance(void* instance)
{
    if (instance != nullptr)
    {
        free_alloc_internal(instance, m_Label, __FILE__, __LINE__);
        m_Instance.store(nullptr, std::memory_order_release);
    }
    m_Label = DestroyMemLabel(m_Label.identifier);
}
