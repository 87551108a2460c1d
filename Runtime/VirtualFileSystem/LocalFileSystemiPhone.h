#pragma once
// The local file system of the device: the POSIX handler whose application and user folders are the
// ones the host reports, since an application there lives in a container the host lays out. This is
// the local handler the file system creates.
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // The host's data-bundle folder, the one that contains "Data"; also the application folder.
    core::string GetApplicationPath() override;
    core::string GetApplicationFolder() override;
    // The host's caches folder.
    core::string GetUserAppCacheFolder() override;
    // The host's library folder.
    core::string GetUserAppDataFolder() override;
};
