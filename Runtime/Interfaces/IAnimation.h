#pragma once
// The animation module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IAnimation
{
public:
    virtual ~IAnimation() = 0;
};

inline IAnimation::~IAnimation() = default;

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* implementation);
