#pragma once
// Realtime global illumination as seen by the rest of the engine. The implementation is installed
// by EnlightenRuntimeManager::InitializeClass and cleared by EnlightenRuntimeManager::CleanupClass;
// a null pointer means the feature is absent and callers skip the work.
class IEnlighten
{
public:
    virtual ~IEnlighten() = 0;
};

inline IEnlighten::~IEnlighten() = default;

IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* implementation);
