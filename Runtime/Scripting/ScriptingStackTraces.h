#pragma once
// The log preprocessor that gives a message logged from script code its managed stack trace and
// its script position. It calls managed code only on a thread that is attached to the runtime and
// never while that thread holds the collector's lock (inside a heap or handle walk or a stopped
// world), where the call could never get the memory it needs.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogPreprocessor.h"

class ScriptingExceptionPtr;

LinePathResult ExtractStacktrace(std::string_view message, core::string& strippedStackTrace, core::string& stackTrace,
                                 const char* file, int32_t* line, int32_t* column, int32_t mode, int32_t instanceID,
                                 bool keepOriginalPosition);

// The text and stack traces of a managed exception, as the log takes them.
struct StackTraceInfo
{
    core::string condition;
    core::string strippedStackTrace;
    core::string stackTrace;
    core::string file;
    int32_t line = -1;
    int32_t column = -1;
    // Code addresses under kMemTempAlloc, owned by the caller; null when none.
    void** nativeFrames = nullptr;
    int32_t nativeFrameCount = 0;
    core::string nativeImageUuid;
    core::string nativeImageName;
};

// Asks the core module for the exception's message and managed trace, then the runtime for its
// native frames. An exception thrown meanwhile is logged and leaves the record as it was.
void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info);
