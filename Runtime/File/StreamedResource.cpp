#include "Runtime/File/StreamedResource.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool StreamedResource::operator==(const StreamedResource& other) const
{
    return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
}

bool StreamedResource::ApplyPathPrefix(core::string_ref prefix)
{
    if (prefix.empty())
        return true;
    if (!StaysInsideFolder(m_Source))
    {
        const core::string folder(prefix, kMemTempAlloc);
        ErrorStringMsg("The streamed resource path \"%s\" leads out of \"%s\"; the resource is ignored.",
                       m_Source.c_str(), folder.c_str());
        *this = StreamedResource();
        return false;
    }
    core::string joined(prefix, kMemTempAlloc);
    joined.push_back('/');
    joined.append(m_Source);
    m_Source.assign(joined.c_str(), joined.size());
    return true;
}
