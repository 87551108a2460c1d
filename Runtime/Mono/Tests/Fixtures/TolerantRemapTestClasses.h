#pragma once
// The classes of the tests of tolerant reading and reference remapping, built into "ScriptTests.dll"
// (namespace TolerantTests).
#include "Platform/Natrun/NatrunBuilder.h"

void BuildTolerantRemapTestClasses(NatrunImage* image, const NatrunImage* coreModule);
