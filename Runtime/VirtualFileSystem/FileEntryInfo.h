#pragma once
// One result of an enumeration: the entry's full path and what kind of entry it is.
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

struct FileEntryInfo
{
    char path[kMaxEntryPathLength + 1];
    bool m_isDir;
    bool m_isSymLink;
    bool m_isHidden;
};
