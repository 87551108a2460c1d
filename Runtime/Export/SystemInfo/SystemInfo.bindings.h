#pragma once
// The native side of the script class OxlenEngine.SystemInfo: the device and platform answers of
// systeminfo. Each member applies the main-thread guard and forwards to one native query; texts
// become new managed strings, a null text null.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetSystemInfoBindings();
