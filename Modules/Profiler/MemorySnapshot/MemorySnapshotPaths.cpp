#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FormatString.h"

namespace memoryprofiling
{
namespace
{
struct SnapshotFolders
{
    Mutex mutex;
    core::string persistent{kMemProfiler};
    core::string temporary{kMemProfiler};
};

SnapshotFolders& Folders()
{
    static SnapshotFolders folders;
    return folders;
}

// The canonical form of an existing folder, or empty.
core::string RealFolder(const char* path)
{
    char buffer[PATH_MAX];
    if (path[0] == '\0' || realpath(path, buffer) == nullptr)
        return core::string(kMemTempAlloc);
    return core::string(buffer, kMemTempAlloc);
}

bool IsInside(const core::string& folder, const core::string& path)
{
    if (folder.empty())
        return false;
    if (path == folder)
        return true;
    const size_t length = folder.size();
    // The root folder already ends with its separator.
    const bool separated = folder[length - 1] == '/';
    return path.size() > length && strncmp(path.c_str(), folder.c_str(), length) == 0 &&
           (separated || path[length] == '/');
}

// An existing regular file that begins with the head signature.
bool IsSnapshotFile(const char* path)
{
    const int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status;
    uint8_t head[4] = {};
    const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && ::read(descriptor, head, sizeof(head)) == static_cast<ssize_t>(sizeof(head));
    close(descriptor);
    const uint32_t signature =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    return read && signature == kHeadSignature;
}
} // namespace

void SetSnapshotFolders(core::string_ref persistentDataPath, core::string_ref temporaryCachePath)
{
    SnapshotFolders& folders = Folders();
    Mutex::AutoLock lock(folders.mutex);
    folders.persistent.assign(persistentDataPath.data(), persistentDataPath.size());
    folders.temporary.assign(temporaryCachePath.data(), temporaryCachePath.size());
}

bool ResolveSnapshotFilePath(core::string_ref path, core::string& resolved, core::string& error)
{
    const core::string text(path, kMemTempAlloc);
    const size_t slash = text.rfind('/');
    const core::string name = slash == core::string::npos ? text : text.substr(slash + 1);
    core::string parent(kMemTempAlloc);
    if (slash == core::string::npos)
        parent.assign(".");
    else if (slash == 0)
        parent.assign("/");
    else
        parent.assign(text.c_str(), slash);

    const core::string realParent = text.empty() || memchr(text.data(), '\0', text.size()) != nullptr
                                        ? core::string(kMemTempAlloc)
                                        : RealFolder(parent.c_str());
    bool inside = false;
    if (!realParent.empty() && !name.empty() && name != "." && name != "..")
    {
        SnapshotFolders& folders = Folders();
        Mutex::AutoLock lock(folders.mutex);
        inside = IsInside(RealFolder(folders.persistent.c_str()), realParent) ||
                 IsInside(RealFolder(folders.temporary.c_str()), realParent);
    }
    if (!inside)
    {
        error = Format("Memory snapshot file path '%s' is not inside the application's temporary or persistent data "
                       "folder.",
                       text.c_str());
        return false;
    }

    core::string candidate(realParent, kMemTempAlloc);
    if (candidate[candidate.size() - 1] != '/')
        candidate.append("/");
    candidate.append(name);
    struct stat status;
    if (lstat(candidate.c_str(), &status) == 0 && !IsSnapshotFile(candidate.c_str()))
    {
        error = Format("Memory snapshot file path '%s' names an existing file that is not a memory snapshot.",
                       text.c_str());
        return false;
    }
    resolved.assign(candidate.c_str(), candidate.size());
    return true;
}
} // namespace memoryprofiling
