#pragma once
// Wind zones as seen by the rest of the engine. The implementation is installed by the construction
// of the WindManager; a null pointer means the feature is absent and callers skip the work.
class IWind
{
public:
    virtual ~IWind() = 0;
};

inline IWind::~IWind() = default;

IWind* GetIWind();
void SetIWind(IWind* implementation);
