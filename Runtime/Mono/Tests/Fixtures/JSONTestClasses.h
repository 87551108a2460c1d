#pragma once
// The classes of the tests of managed objects over JSON, built into "ScriptTests.dll" (namespace
// JSONTests).
#include "Platform/Natrun/NatrunBuilder.h"

void BuildJSONTestClasses(NatrunImage* image, const NatrunImage* coreModule);
