#pragma once
// StreamedTransferBase<Visitor>: what the streamed reader and writer share. The stream holds the
// data at the running version (version queries answer "current", SetVersion stores nothing), and a
// field is transferred by its SerializeTraits with the visitor itself; names, types and meta flags
// are not part of the stream.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

template <class Visitor>
class StreamedTransferBase : public TransferBase
{
public:
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone)
    {
        SerializeTraits<T>::Transfer(data, static_cast<Visitor&>(*this));
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kMetaNone)
    {
        SerializeTraits<T>::Transfer(data, static_cast<Visitor&>(*this));
    }
};
