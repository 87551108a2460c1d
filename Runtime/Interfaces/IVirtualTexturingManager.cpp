#include "Runtime/Interfaces/IVirtualTexturingManager.h"

bool IsVTEnabledInPlayerSettings()
{
    // The player settings (manager-context slot 0) are not part of the runtime yet, and without
    // them virtual texturing is off.
    return false;
}

bool IsVirtualTexturingEnabled()
{
    const IVirtualTexturingManager* manager = GetIVirtualTexturingManager();
    return manager != nullptr && manager->IsEnabled() && IsVTEnabledInPlayerSettings();
}
