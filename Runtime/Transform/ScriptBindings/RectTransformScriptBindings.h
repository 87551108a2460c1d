#pragma once
// The internal calls of the script class OxlenEngine.RectTransform: the rectangle, its anchors,
// anchored position, size delta and pivot, the (unused) driven properties, and the catch-up of
// every moved rect transform. Main thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetRectTransformBindings();
