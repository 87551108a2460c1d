#pragma once
// The classes of the managed-field tests, built into "ScriptTests.dll" (namespace FieldTests).
#include "Platform/Natrun/NatrunBuilder.h"

void BuildManagedFieldsTestClasses(NatrunImage* image, const NatrunImage* coreModule);
