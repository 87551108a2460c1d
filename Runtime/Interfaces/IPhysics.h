#pragma once
// The 3D physics module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IPhysics
{
public:
    virtual ~IPhysics() = 0;
};

inline IPhysics::~IPhysics() = default;

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* implementation);
