#pragma once
// The classes of the asset garbage collector's tests, built into "ScriptTests.dll" (namespace
// CollectionTests): a script with a serialized object field, and a class with a static one.
#include "Platform/Natrun/NatrunBuilder.h"

void BuildAssetCollectionTestClasses(NatrunImage* image, const NatrunImage* coreModule);
