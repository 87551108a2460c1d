#pragma once
// Defines what OXLEN_DECLARE_OBJECT_SERIALIZE (Object.h) declares: the class's Transfer instantiated
// for every visitor, so that derived classes can call it, and the VirtualRedirectTransfer overrides
// that run it for the binary visitors. The JSON visitors reach an object's Transfer directly (the
// JSON utility), not through a virtual operation. The binary readers make the object's allocation
// root current while they read, so that what reading allocates is charged to the object. Placed in
// the class's source file after its Transfer.
#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

#define OXLEN_IMPLEMENT_OBJECT_SERIALIZE(ClassName)                                                                    \
    template void ClassName::Transfer(StreamedBinaryWrite&);                                                           \
    template void ClassName::Transfer(StreamedBinaryRead&);                                                            \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryWrite& transfer)                                             \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void ClassName::VirtualRedirectTransfer(StreamedBinaryRead& transfer)                                              \
    {                                                                                                                  \
        AllocationRootScope root(GetMemoryLabel());                                                                    \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    template void ClassName::Transfer(RemapPPtrTransfer&);                                                             \
    void ClassName::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)                                               \
    {                                                                                                                  \
        transfer.ClearDidReadLastPPtrProperty();                                                                       \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    template void ClassName::Transfer(GenerateTypeTreeTransfer&);                                                      \
    void ClassName::VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer)                                        \
    {                                                                                                                  \
        transfer.TransferObjectRoot(*this);                                                                            \
    }                                                                                                                  \
    template void ClassName::Transfer(SafeBinaryRead&);                                                                \
    void ClassName::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                                  \
    {                                                                                                                  \
        AllocationRootScope root(GetMemoryLabel());                                                                    \
        transfer.TransferObjectRoot(*this);                                                                            \
    }                                                                                                                  \
    template void ClassName::Transfer(JSONWrite&);                                                                     \
    template void ClassName::Transfer(JSONRead&);
