#include "Platform/Apple/FileManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Apple/AppleValues.h"

namespace apple
{
namespace
{
// The real path of an existing folder; empty when it has none.
std::string RealFolder(const std::string& path)
{
    char resolved[PATH_MAX];
    struct stat info;
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return std::string();
    return resolved;
}

// The path with its parent resolved and the last component kept as written (a link stays a link);
// empty when the parent does not resolve or the last component is no entry name.
std::string ResolveParent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    const std::string folder = RealFolder(parent);
    if (folder.empty())
        return std::string();
    return (folder == "/" ? "" : folder) + "/" + name;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : errno;
}
} // namespace

FileManager& FileManager::GetDefault()
{
    static FileManager manager;
    return manager;
}

bool FileManager::SetSandboxHome(const char* path)
{
    std::string home;
    if (path != nullptr && *path != 0)
    {
        home = RealFolder(path);
        if (home.empty() || home == "/")
            return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Home = home;
    return true;
}

std::string FileManager::GetSandboxHome() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Home;
}

bool FileManager::FileExists(const char* path, bool* isDirectory) const
{
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0)
        return false;
    if (isDirectory != nullptr)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

Ref<Array> FileManager::GetContentsOfDirectory(const char* path) const
{
    DIR* folder = path != nullptr ? opendir(path) : nullptr;
    if (folder == nullptr)
        return nullptr;
    Ref<Array> names = Array::Create();
    while (const dirent* entry = readdir(folder))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        // A name that is not UTF-8 has no platform string; the platform skips it as well.
        names->Add(String::FromCString(entry->d_name));
    }
    closedir(folder);
    return names;
}

bool FileManager::CreateDirectory(const char* path, bool intermediates) const
{
    if (path == nullptr || *path == 0)
        return false;
    bool isDirectory = false;
    if (FileExists(path, &isDirectory))
        return isDirectory;
    if (intermediates)
    {
        std::string parent(path);
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        const size_t slash = parent.rfind('/');
        if (slash != std::string::npos && slash != 0 && !CreateDirectory(parent.substr(0, slash).c_str(), true))
            return false;
    }
    return mkdir(path, 0755) == 0 || errno == EEXIST;
}

int64_t FileManager::GetFileSize(const char* path) const
{
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

bool FileManager::IsInsideSandbox(const char* path) const
{
    const std::string home = GetSandboxHome();
    if (home.empty() || path == nullptr)
        return false;
    const std::string resolved = ResolveParent(path);
    return resolved.size() > home.size() + 1 && resolved.compare(0, home.size(), home) == 0 &&
           resolved[home.size()] == '/';
}

bool FileManager::RemoveItem(const char* path, std::string& error) const
{
    error.clear();
    if (path == nullptr || *path == 0)
    {
        error = "no path to remove";
        return false;
    }
    if (!IsInsideSandbox(path))
    {
        error = std::string("refusing to remove ") + path + ": it is not inside the application's sandbox";
        return false;
    }
    const std::string resolved = ResolveParent(path);
    struct stat info;
    if (lstat(resolved.c_str(), &info) != 0)
    {
        error = std::string("cannot remove ") + path + ": " + strerror(errno);
        return false;
    }
    // Depth first without following links: a link inside the folder is removed, never its target.
    const int result = S_ISDIR(info.st_mode) ? nftw(resolved.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS)
                                             : (unlink(resolved.c_str()) == 0 ? 0 : errno);
    if (result != 0)
    {
        error = std::string("cannot remove ") + path + ": " + strerror(result > 0 ? result : errno);
        return false;
    }
    return true;
}
} // namespace apple
