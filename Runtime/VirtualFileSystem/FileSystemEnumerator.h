#pragma once
// Walks the folders below a list of mount points, handing each entry to a callback that decides
// whether a folder is descended into. Each folder's entries all reach the callback before any of its
// chosen folders is entered. The paths are resolved through the file system, so an enumerator works
// on any thread that may use the file system; one enumerator belongs to one thread at a time.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"

class FileSystemHandler;

class FileSystemEnumerator
{
public:
    // True to descend into the entry when it is a folder.
    typedef bool (*Callback)(FileEntryInfo& entry, void* userData);

    FileSystemEnumerator();

    // A null handler stands for the local file system.
    void Mount(core::string_ref path, FileSystemHandler* handler);
    void Clear();
    // A folder that cannot be listed contributes nothing. Links to folders are not descended into,
    // so that a link cycle cannot make the walk endless. Always true.
    bool Enumerate(Callback callback, void* userData, FileEnumerationFlag flags) const;

private:
    struct MountPoint
    {
        core::string path;
        // Recorded with the mount point; the walk resolves the path through the file system.
        FileSystemHandler* handler;
    };

    dynamic_array<MountPoint> m_MountPoints;
};
