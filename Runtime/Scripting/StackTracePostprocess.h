#pragma once
// Turns the managed runtime's raw stack-trace text into the short, path-relative form that the
// console and log messages show: runtime-internal frames go, engine frames before user code lose
// their source positions, and source positions become "(at path:line)" relative to the current
// directory.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// Nothing happens for a null `raw`; otherwise `out` receives the cleaned trace, one line per frame.
void PostprocessStacktrace(const char* raw, core::string& out);
// The line begins with a namespace of the engine or the system libraries.
bool IsSystemStacktraceType(core::basic_string_ref<char> line);
