#pragma once
// Physics ray casts as seen by the rest of the engine. The implementation is installed by
// PhysXRaycast::InitializeClass and cleared by PhysXRaycast::CleanupClass; a null pointer means the
// feature is absent and callers skip the work.
class IRaycast
{
public:
    virtual ~IRaycast() = 0;
};

inline IRaycast::~IRaycast() = default;

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* implementation);
