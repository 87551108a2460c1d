#pragma once
// Text rendering as seen by the rest of the engine. The implementation is installed by the text
// rendering module's initialisation and cleared at its clean-up; a null pointer means the feature
// is absent and callers skip the work.
namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() = 0;
};

inline ITextRendering::~ITextRendering() = default;

ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* implementation);
} // namespace TextRendering
