#pragma once
// The particle system module as seen by the rest of the engine. The implementation is installed by
// its module initialisation and cleared at its clean-up; a null pointer means the feature is absent
// and callers skip the work.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = 0;
};

inline IParticleSystem::~IParticleSystem() = default;

IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* implementation);
