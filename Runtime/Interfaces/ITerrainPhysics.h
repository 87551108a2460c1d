#pragma once
// The terrain-physics module as seen by the rest of the engine. The implementation is installed by
// its module initialisation and cleared at its clean-up; a null pointer means the feature is absent
// and callers skip the work.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = 0;
};

inline ITerrainPhysics::~ITerrainPhysics() = default;

ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* implementation);
