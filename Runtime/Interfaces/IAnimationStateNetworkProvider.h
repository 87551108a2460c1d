#pragma once
// Animation state networks as seen by the rest of the engine. The implementation is installed by
// InitializeAnimationStateNetworkProvider and cleared by CleanupAnimationStateNetworkProvider; a
// null pointer means the feature is absent and callers skip the work.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = 0;
};

inline IAnimationStateNetworkProvider::~IAnimationStateNetworkProvider() = default;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* implementation);
