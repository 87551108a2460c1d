#pragma once
// Cluster rendering: nothing installs it in the player, so GetIClusterRenderer always returns null.
class IClusterRenderer
{
public:
    virtual ~IClusterRenderer() = 0;
};

inline IClusterRenderer::~IClusterRenderer() = default;

IClusterRenderer* GetIClusterRenderer();
