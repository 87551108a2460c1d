#pragma once
// The internal calls of the script class OxlenEngine.Transform: local and world values, matrices,
// rotations, point and vector conversions (one value or arrays), parenting, children and sibling
// order, path search and the hierarchy's capacity. Each forwards to one operation of the transform
// component; seven members are stubs that touch nothing. Main thread, except the stubs.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetTransformBindings();
