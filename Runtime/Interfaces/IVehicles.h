#pragma once
// The vehicles module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IVehicles
{
public:
    virtual ~IVehicles() = 0;
};

inline IVehicles::~IVehicles() = default;

IVehicles* GetIVehicles();
void SetIVehicles(IVehicles* implementation);
