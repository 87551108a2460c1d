#pragma once
// The order in which a bundle's preload list is read: scripts first, then by file and by place in
// the file, so that each file is read front to back.
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

// Sorts the ids so; with scriptsOnly the ids of anything but scripts are dropped.
void SortPreloadObjects(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly);
