#pragma once
// The internal calls that read the tag manager's layers and sorting layers: the static members of
// the script classes OxlenEngine.LayerMask (layer names and numbers) and OxlenEngine.SortingLayer
// (unique ids, names and draw-order values). Without a tag manager nothing has a name or a value.
// Main thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetTagManagerBindings();
