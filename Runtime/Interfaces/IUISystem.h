#pragma once
// The canvas UI system as seen by the rest of the engine. The implementation is installed by
// UI::InitializeCanvasManager and cleared by UI::CleanupCanvasManager; a null pointer means the
// feature is absent and callers skip the work.
class IUISystem
{
public:
    virtual ~IUISystem() = 0;
};

inline IUISystem::~IUISystem() = default;

IUISystem* GetIUISystem();
void SetIUISystem(IUISystem* implementation);
