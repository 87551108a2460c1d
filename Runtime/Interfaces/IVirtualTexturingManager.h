#pragma once
// Virtual texturing. Nothing installs a manager in the player, so GetIVirtualTexturingManager
// always returns null and virtual texturing is off.
#include "Runtime/Core/Containers/String.h"

class IVirtualTexturingManager
{
public:
    virtual ~IVirtualTexturingManager() = 0;
    virtual bool IsEnabled() const = 0;
};

inline IVirtualTexturingManager::~IVirtualTexturingManager() = default;

IVirtualTexturingManager* GetIVirtualTexturingManager();

// Whether the player settings ask for virtual texturing; false while no player settings exist.
bool IsVTEnabledInPlayerSettings();
// True only when a manager is installed, reports itself enabled and the player settings ask for it.
bool IsVirtualTexturingEnabled();

// Names one texture of a texture stack built for virtual texturing.
struct BuildTextureStackReference
{
    core::string groupName;
    core::string itemName;
};
