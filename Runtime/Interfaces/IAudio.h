#pragma once
// The audio module as seen by the rest of the engine. The implementation is installed by its module
// initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IAudio
{
public:
    virtual ~IAudio() = 0;
};

inline IAudio::~IAudio() = default;

IAudio* GetIAudio();
void SetIAudio(IAudio* implementation);
