#pragma once
// ObjectStoredSerializableManagedRef: a script reference whose managed instance is the host
// object's own managed wrapper, so that no second handle is kept and the engine object and the
// instance point at each other.
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
public:
    bool IsNull(Object* host) const override;
    bool IsNotNull(const Object* host) const override;
    ScriptingObjectPtr GetInstance(Object* host) const override;
    // The host's cached scripting object.
    void SetInstance(Object* host, ScriptingObjectPtr instance) override;

protected:
    ~ObjectStoredSerializableManagedRef() = default;
};
