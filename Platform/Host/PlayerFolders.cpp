#include "Platform/Host/PlayerFolders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"

namespace
{
// Absolute and without a trailing separator, as the engine joins names to it.
std::string AbsoluteFolder(const char* folder)
{
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Empty without HOME.
std::string BelowUserData(const char* name)
{
    const char* home = getenv("HOME");
    if (home == nullptr || *home == '\0')
        return std::string();
    return AbsoluteFolder(home) + "/.local/share/oxlen3d/" + name;
}

void CreateFolder(const std::string& folder)
{
    std::error_code error;
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
        fprintf(stderr, "oxlen-player: cannot create folder %s: %s\n", folder.c_str(), error.message().c_str());
}
} // namespace

void PrintPlayerFolderUsage()
{
    printf("  --library <folder>    application data (default: $HOME/.local/share/oxlen3d/Library)\n"
           "  --caches <folder>     caches (default: the library's Caches)\n"
           "  --documents <folder>  persistent data (default: $HOME/.local/share/oxlen3d/Documents)\n");
}

int ParsePlayerFolderOption(int argc, char** argv, int index, PlayerFolderOptions& options)
{
    const char** target = nullptr;
    if (strcmp(argv[index], "--library") == 0)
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

void InstallPlayerFolders(const char* bundle, const PlayerFolderOptions& options)
{
    const std::string dataBundle = AbsoluteFolder(bundle);
    const std::string library = options.library != nullptr ? AbsoluteFolder(options.library) : BelowUserData("Library");
    const std::string caches = options.caches != nullptr ? AbsoluteFolder(options.caches)
                               : library.empty()         ? std::string()
                                                         : library + "/Caches";
    const std::string documents =
        options.documents != nullptr ? AbsoluteFolder(options.documents) : BelowUserData("Documents");
    for (const std::string* folder : {&library, &caches, &documents})
        CreateFolder(*folder);
    if (!SetHostFolders(dataBundle.c_str(), library.c_str(), caches.c_str(), documents.c_str()))
        fprintf(stderr, "oxlen-player: a folder is longer than %u characters; no folders are set\n",
                kMaxHostFolderLength);
}
