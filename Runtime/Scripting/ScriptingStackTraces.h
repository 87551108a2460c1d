#pragma once
// The log preprocessor that gives a message logged from script code its managed stack trace and
// its script position. It calls managed code only on a thread that is attached to the runtime and
// never while that thread holds the collector's lock (inside a heap or handle walk or a stopped
// world), where the call could never get the memory it needs.
#include "Runtime/Logging/LogPreprocessor.h"

LinePathResult ExtractStacktrace(std::string_view message, core::string& strippedStackTrace, core::string& stackTrace,
                                 const char* file, int32_t* line, int32_t* column, int32_t mode, int32_t instanceID,
                                 bool keepOriginalPosition);
