#pragma once
// The platform's file manager over the local file system. The application lives in a sandbox: a
// home folder the host names at start-up, holding its documents, library and caches. Removals are
// refused unless the item lies inside that home (the home itself is never removed), so that a wrong
// path cannot delete the user's files; without a home every removal is refused. Symbolic links are
// never followed when removing. Any thread.
#include <cstdint>
#include <mutex>
#include <string>

#include "Platform/Apple/AppleCollections.h"

namespace apple
{
class FileManager
{
public:
    static FileManager& GetDefault();

    // An existing folder; false (keeping the previous home) otherwise. Null or "" forgets the home.
    bool SetSandboxHome(const char* path);
    // Empty without a home.
    std::string GetSandboxHome() const;

    bool FileExists(const char* path, bool* isDirectory = nullptr) const;
    // The entry names of the folder ("." and ".." left out) in the order the system lists them;
    // null when it cannot be listed.
    Ref<Array> GetContentsOfDirectory(const char* path) const;
    // With `intermediates`, the missing parents too; true when the folder exists afterwards.
    bool CreateDirectory(const char* path, bool intermediates) const;
    // The file's size in bytes; -1 when it cannot be read.
    int64_t GetFileSize(const char* path) const;
    // Removes a file, a link or a whole folder inside the sandbox home. False with the reason in
    // `error` when refused or when something could not be removed.
    bool RemoveItem(const char* path, std::string& error) const;
    // Whether the path lies strictly inside the sandbox home, judged by its parent's real path.
    bool IsInsideSandbox(const char* path) const;

private:
    mutable std::mutex m_Mutex;
    std::string m_Home;
};
} // namespace apple
