#include "PlatformDependent/iPhonePlayer/HostFolders.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"

namespace
{
// Plain buffers: the host stores the folders before the memory manager exists.
char s_DataBundle[kMaxHostFolderLength + 1];
char s_Library[kMaxHostFolderLength + 1];
char s_Caches[kMaxHostFolderLength + 1];
char s_Documents[kMaxHostFolderLength + 1];

bool Fits(const char* folder)
{
    return folder == nullptr || strlen(folder) <= kMaxHostFolderLength;
}

void Store(char* buffer, const char* folder)
{
    const char* text = folder != nullptr ? folder : "";
    memcpy(buffer, text, strlen(text) + 1);
}

const char* StoredDataBundle()
{
    return s_DataBundle;
}

const char* StoredLibrary()
{
    return s_Library;
}

const char* StoredCaches()
{
    return s_Caches;
}

const char* StoredDocuments()
{
    return s_Documents;
}
} // namespace

bool SetHostFolders(const char* dataBundle, const char* library, const char* caches, const char* documents)
{
    if (!Fits(dataBundle) || !Fits(library) || !Fits(caches) || !Fits(documents))
        return false;
    Store(s_DataBundle, dataBundle);
    Store(s_Library, library);
    Store(s_Caches, caches);
    Store(s_Documents, documents);
    SetOxlenDataBundleDirBody(&StoredDataBundle);
    SetOxlenLibraryDirBody(&StoredLibrary);
    SetOxlenCachesDirBody(&StoredCaches);
    SetOxlenDocumentsDirBody(&StoredDocuments);
    return true;
}
