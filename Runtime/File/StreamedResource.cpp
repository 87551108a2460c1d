#include "Runtime/File/StreamedResource.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Backslashes count as separators: the file system turns them into "/" when it opens the path.
bool StaysInsideItsFolder(core::string_ref source)
{
    core::string path(source, kMemTempAlloc);
    ConvertSeparatorsToOxlen(path);
    return (path.empty() || path[0] != '/') && !HasPathComponent(path, "..");
}
} // namespace

bool StreamedResource::operator==(const StreamedResource& other) const
{
    return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
}

bool StreamedResource::ApplyPathPrefix(core::string_ref prefix)
{
    if (prefix.empty())
        return true;
    if (!StaysInsideItsFolder(m_Source))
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
