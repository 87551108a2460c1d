#pragma once
// One message of the script component's family to the engine log, attributed to an object so that
// the console can point at it. Any thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

void LogScriptMessage(const core::string& text, int32_t mode, int32_t instanceID);
