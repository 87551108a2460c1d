#include "Runtime/Mono/ScriptLog.h"

#include "Runtime/Logging/LogAssert.h"

void LogScriptMessage(const core::string& text, int32_t mode, int32_t instanceID)
{
    DebugStringToFileData data;
    data.message = text.c_str();
    data.file = __FILE__;
    data.line = __LINE__;
    data.mode = mode;
    data.instanceID = instanceID;
    DebugStringToFile(data);
}
