#pragma once
// How references transfer: a PPtr<T> and an ImmediatePtr<T> are each one reference, which the
// visitors encode as a file id and a path id ("m_FileID", "m_PathID"). Included by the sources that
// transfer references.
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <class T>
struct SerializeTraits<PPtr<T>>
{
    template <class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data);
    }
};

template <typename T>
template <class TransferFunction>
void ImmediatePtr<T>::Transfer(TransferFunction& transfer)
{
    transfer.TransferImmediatePtr(*this);
}
