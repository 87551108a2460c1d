#pragma once
// ILSOIResolver: the mapping of file-local object identifiers that readers of content files install
// in a transfer (TransferBase::m_Resolver); references read with kTransferFileLocalIds go through it
// instead of the persistent manager. Readers of managed fields also ask it for the objects of
// instance ids it has loaded itself.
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
    // The object of an instance id among those the resolver loaded; null when it knows none (a
    // resolver that keeps no objects of its own).
    virtual Object* InstanceIDToObject(int32_t instanceID) { return nullptr; }
    // Sets up the managed side of such an object before a wrapper of it is taken.
    virtual void EnsureMonoInstanceSetup(Object* object, int32_t instanceID) {}

protected:
    ~ILSOIResolver() = default;
};
