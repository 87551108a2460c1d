#pragma once
// The input module as seen by the rest of the engine. The implementation is installed by its module
// initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IInput
{
public:
    virtual ~IInput() = 0;
};

inline IInput::~IInput() = default;

IInput* GetIInput();
void SetIInput(IInput* implementation);
