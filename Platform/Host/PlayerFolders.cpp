#include "Platform/Host/PlayerFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"
#include "PlatformDependent/iPhonePlayer/HostFolders.h"

namespace
{
// Removed at exit however the player ends, as long as it ends through exit or main's return.
struct TemporaryHome
{
    std::string path;

    ~TemporaryHome() { Remove(); }

    void Remove()
    {
        if (path.empty())
            return;
        // remove_all deletes links, never what they point to.
        std::error_code error;
        std::filesystem::remove_all(path, error);
        if (error)
            fprintf(stderr, "oxlen-player: cannot remove the temporary home %s: %s\n", path.c_str(),
                    error.message().c_str());
        path.clear();
    }
};

TemporaryHome s_TemporaryHome;

// Absolute and without a trailing separator, as the engine joins names to it.
std::string AbsoluteFolder(const char* folder)
{
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Under TMPDIR when set, as other programs' temporary files are.
bool MakeTemporaryHome(std::string& home)
{
    const char* folder = getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/oxlen-home-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
    {
        fprintf(stderr, "oxlen-player: cannot make a temporary home from %s: %s\n", pattern.c_str(), strerror(errno));
        return false;
    }
    home = AbsoluteFolder(buffer.data());
    s_TemporaryHome.path = home;
    return true;
}

void CreateFolder(const std::string& folder)
{
    std::error_code error;
    if (!std::filesystem::create_directories(folder, error) && error)
        fprintf(stderr, "oxlen-player: cannot create folder %s: %s\n", folder.c_str(), error.message().c_str());
}

std::string FolderOr(const char* option, const std::string& fallback)
{
    return option != nullptr ? AbsoluteFolder(option) : fallback;
}
} // namespace

void PrintPlayerFolderUsage()
{
    printf("  --home <folder>       the sandbox home of Documents, Library and Library/Caches; kept at exit\n"
           "                        (default: a fresh temporary folder, removed at exit)\n"
           "  --library <folder>    application data (default: the home's Library)\n"
           "  --caches <folder>     caches (default: the library's Caches)\n"
           "  --documents <folder>  persistent data (default: the home's Documents)\n");
}

int ParsePlayerFolderOption(int argc, char** argv, int index, PlayerFolderOptions& options)
{
    const char** target = nullptr;
    if (strcmp(argv[index], "--home") == 0)
        target = &options.home;
    else if (strcmp(argv[index], "--library") == 0)
        target = &options.library;
    else if (strcmp(argv[index], "--caches") == 0)
        target = &options.caches;
    else if (strcmp(argv[index], "--documents") == 0)
        target = &options.documents;
    else
        return 0;
    if (index + 1 >= argc)
    {
        fprintf(stderr, "oxlen-player: %s needs a folder\n", argv[index]);
        return -1;
    }
    *target = argv[index + 1];
    return 2;
}

bool InstallPlayerFolders(const char* bundle, const PlayerFolderOptions& options)
{
    std::string home;
    if (options.home != nullptr)
        home = AbsoluteFolder(options.home);
    else if (!MakeTemporaryHome(home))
        return false;
    const std::string dataBundle = AbsoluteFolder(bundle);
    const std::string library = FolderOr(options.library, home + "/Library");
    const std::string caches = FolderOr(options.caches, library + "/Caches");
    const std::string documents = FolderOr(options.documents, home + "/Documents");
    for (const std::string* folder : {&library, &caches, &documents})
        CreateFolder(*folder);
    if (!SetHostFolders(dataBundle.c_str(), library.c_str(), caches.c_str(), documents.c_str()))
    {
        fprintf(stderr, "oxlen-player: a folder is longer than %u characters; no folders are set\n",
                kMaxHostFolderLength);
        return false;
    }
    // The platform's services see the same application: its bundle and its sandbox home.
    apple::Bundle::SetMainBundlePath(dataBundle.c_str());
    apple::FileManager::GetDefault().SetSandboxHome(home.c_str());
    return true;
}

void RemoveTemporaryHome()
{
    s_TemporaryHome.Remove();
}

const char* GetTemporaryHome()
{
    return s_TemporaryHome.path.c_str();
}
