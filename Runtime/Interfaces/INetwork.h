#pragma once
// Legacy networking: nothing installs it in the player, so GetINetwork always returns null.
class INetwork
{
public:
    virtual ~INetwork() = 0;
};

inline INetwork::~INetwork() = default;

INetwork* GetINetwork();
