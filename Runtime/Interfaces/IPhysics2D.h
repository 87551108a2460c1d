#pragma once
// The 2D physics module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = 0;
};

inline IPhysics2D::~IPhysics2D() = default;

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* implementation);
