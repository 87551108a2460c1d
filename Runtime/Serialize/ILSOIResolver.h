#pragma once
// ILSOIResolver: the mapping of file-local object identifiers that readers of content files install
// in a transfer (TransferBase::m_Resolver); references read with kTransferFileLocalIds go through it
// instead of the persistent manager.
#include <cstdint>

class Object;
struct LocalSerializedObjectIdentifier;

class ILSOIResolver
{
public:
    // 0 when the identifier names no object.
    virtual int32_t LSOIToInstanceID(const LocalSerializedObjectIdentifier& identifier) = 0;
    // Null when the identifier names no object.
    virtual Object* LSOIToObject(const LocalSerializedObjectIdentifier& identifier) = 0;

protected:
    ~ILSOIResolver() = default;
};
