#pragma once
// The cloth module as seen by the rest of the engine. The implementation is installed by its module
// initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class ICloth
{
public:
    virtual ~ICloth() = 0;
};

inline ICloth::~ICloth() = default;

ICloth* GetICloth();
void SetICloth(ICloth* implementation);
