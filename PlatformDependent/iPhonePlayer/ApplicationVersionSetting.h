#pragma once
// The version the player settings give the application (their bundle version), for a bundle that
// names none; empty while the player settings are not loaded. Main thread.
#include "Runtime/Core/Containers/String.h"

core::string GetApplicationVersionSetting();
