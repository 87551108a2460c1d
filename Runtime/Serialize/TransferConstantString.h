#pragma once
// A ConstantString transfers as a string: writers see its text, readers read a temporary string and
// assign it under the owner's label. Included by the sources that define Transfer functions.
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/ConstantString.h"

template <class TransferFunction>
void TransferConstantString(ConstantString& string, const char* name, TransferMetaFlags metaFlags,
                            const MemLabelId& label, TransferFunction& transfer)
{
    core::string temporary(kMemTempAlloc);
    if (transfer.IsWriting() && string.c_str() != nullptr)
        temporary.assign_external(string.c_str(), strlen(string.c_str()));
    transfer.Transfer(temporary, name, metaFlags);
    if (transfer.IsReading())
        string.assign(temporary.c_str(), temporary.size(), label);
}
