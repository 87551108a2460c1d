#pragma once
// The log preprocessor: installed by the scripting bridge to extract script stack traces and the
// script position of messages logged with the ScriptOnly stack-trace setting.
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Containers/String.h"

// The position the preprocessor found: when `set`, `path` and `line` replace the record's file and line.
struct LinePathResult
{
    bool set = false;
    int32_t line = 0;
    core::string path{kMemTempAlloc};
};

// Arguments: the message, the callback and console stack traces to fill, the record's file, its line
// and column (in and out), the mode word, the instance id and whether the message comes from a script call.
typedef LinePathResult (*LogPreprocessor)(std::string_view message, core::string& callbackStackTrace,
                                          core::string& consoleStackTrace, const char* file, int32_t* line,
                                          int32_t* column, int32_t mode, int32_t instanceID, bool isCalledFromManaged);

// Installs the preprocessor (null removes it).
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
