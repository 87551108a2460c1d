#pragma once
// The classes of the tests that write managed fields, built into "ScriptTests.dll" (namespace
// WriteTests).
#include "Platform/Natrun/NatrunBuilder.h"

void BuildManagedWriteTestClasses(NatrunImage* image, const NatrunImage* coreModule);
