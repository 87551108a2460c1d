#include "Runtime/Serialize/StreamingInfo.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool StreamingInfo::ApplyResourceFolder(const char* folder)
{
    if (folder == nullptr || path.empty())
        return true;
    if (!StaysInsideFolder(path))
    {
        ErrorStringMsg("The streaming data path \"%s\" leads out of \"%s\"; the data is ignored.", path.c_str(), folder);
        *this = StreamingInfo();
        return false;
    }
    const core::string joined = Format("%s/%s", folder, path.c_str());
    path.assign(joined.c_str(), joined.size());
    return true;
}
