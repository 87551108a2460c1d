#pragma once
// One result of an enumeration: the entry's full path, what kind of entry it is and when it last
// changed.
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

struct FileEntryInfo
{
    char path[kMaxEntryPathLength + 1];
    DateTime m_lastModified;
    bool m_isDir;
    bool m_isSymLink;
    bool m_isHidden;
};
