#include "Runtime/Serialize/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool readPPtrs, bool storeManagedReferences)
    : m_MetaMaskStack(SetCurrentMemoryOwner(kMemTempAlloc)), m_ReadPPtrs(readPPtrs),
      m_StoreManagedReferences(storeManagedReferences)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(4);
    m_MetaMaskStack.push_back(kMetaNone);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    m_CurrentMetaMask = flags | m_MetaMaskStack.back();
    m_MetaMaskStack.push_back(m_CurrentMetaMask);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    m_MetaMaskStack.pop_back();
    m_CurrentMetaMask = m_MetaMaskStack.back();
}

bool RemapPPtrTransfer::VisitReference(int32_t& instanceID)
{
    m_DidReadLastPPtrProperty = false;
    const int32_t newID = m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CurrentMetaMask);
    if (!m_ReadPPtrs)
        return false;
    instanceID = newID;
    m_DidReadLastPPtrProperty = true;
    return true;
}
