#pragma once
// The internal calls of the script-side job types OxlenEngine.Jobs.TransformAccess (one transform
// read and written inside a job, through its {hierarchy, index} handle, without guard or lock) and
// OxlenEngine.Jobs.TransformAccessArray (the list of transforms handed to such jobs, managed on the
// main thread through the native pointer the script keeps).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetTransformAccessBindings();
