#pragma once
// The runtime's exported C functions, declared from the one list of NatrunFunctions.h. The library
// builds with hidden visibility; these declarations, and the builder's, are all it exports.
#include "Runtime/Scripting/NatrunFunctions.h"

#define NATRUN_EXPORT __attribute__((visibility("default")))

extern "C" {
#define NATRUN_DECLARE_EXPORT(result, name, parameters) NATRUN_EXPORT result name parameters;
NATRUN_FUNCTIONS(NATRUN_DECLARE_EXPORT)
#undef NATRUN_DECLARE_EXPORT
}
