#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Logging/LogAssert.h"

OpenFileCache::OpenFileCache() : m_LastUse{}, m_UseCounter(0) {}

OpenFileCache::~OpenFileCache()
{
    ForceCloseAll();
}

File* OpenFileCache::OpenCached(const core::string& path)
{
    if (path.empty())
        return nullptr;
    ++m_UseCounter;
    int oldest = 0;
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Paths[i] == path)
        {
            m_LastUse[i] = m_UseCounter;
            return &m_Files[i];
        }
        if (m_LastUse[i] < m_LastUse[oldest])
            oldest = i;
    }
    if (m_Files[oldest].IsValid())
        m_Files[oldest].Close();
    if (!m_Files[oldest].Open(path, kReadPermission, kNormalBehavior))
    {
        ErrorStringMsg("Could not open file %s for read", path.c_str());
        Free(oldest);
        return nullptr;
    }
    m_LastUse[oldest] = m_UseCounter;
    m_Paths[oldest] = path;
    return &m_Files[oldest];
}

void OpenFileCache::ForceClose(const core::string& path)
{
    if (path.empty())
        return;
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Paths[i] == path)
        {
            m_Files[i].Close();
            Free(i);
            return;
        }
    }
}

void OpenFileCache::ForceCloseAll()
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Files[i].IsValid())
        {
            m_Files[i].Close();
            Free(i);
        }
    }
}

void OpenFileCache::Free(int index)
{
    m_Paths[index].clear();
    m_LastUse[index] = 0;
}
