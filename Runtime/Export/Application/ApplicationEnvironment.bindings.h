#pragma once
// The native side of the script class OxlenEngine.Application for what the application is and where
// it lives: its folders, command line, run mode, engine version, build identifier, platform, the
// identity strings of the player settings, the bundle's facts (version, identifier, installer,
// install mode, sandbox), the system language, internet reachability and opening addresses. The folders of the installed game, the version and the
// platform are fixed at start-up and may be read from any thread; the rest is main thread only.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace Application_Bindings
{
// The boot value "build-guid", or 32 zeros.
core::string GetBuildGUID();
const char* GetOxlenVersion();
int GetOxlenVersionVer();
int GetOxlenVersionMaj();
int GetOxlenVersionMin();
} // namespace Application_Bindings

InternalCallTable GetApplicationEnvironmentBindings();
