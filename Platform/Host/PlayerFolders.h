#pragma once
// The application's folders, laid out for the engine as a device's sandbox would: the data bundle
// is the player's bundle folder; Documents, Library and Library/Caches lie under a sandbox home,
// "--home <folder>" or else a fresh temporary folder that only this run uses. The player stores
// them before the runtime starts; the host's folder call-outs answer them.

struct PlayerFolderOptions
{
    const char* home = nullptr;
    const char* library = nullptr;
    const char* caches = nullptr;
    const char* documents = nullptr;
};

void PrintPlayerFolderUsage();
// Takes "--home", "--library", "--caches" or "--documents" with its folder at argv[index]: the
// number of arguments taken, 0 when the argument is none of them, -1 (with a message) when its
// folder is missing.
int ParsePlayerFolderOption(int argc, char** argv, int index, PlayerFolderOptions& options);
// Creates the folders that are missing and stores all four for the engine's folder call-outs.
// False, with a message on standard error, when no temporary home can be made or a folder cannot
// be stored; a folder that cannot be created is reported, and the engine then finds it missing.
bool InstallPlayerFolders(const char* bundle, const PlayerFolderOptions& options);
// Removes the temporary home, the only folder the player ever removes, without following the
// links inside it; a "--home" folder stays. Also done at exit.
void RemoveTemporaryHome();
// The temporary home of this run; empty when there is none (before installing, with "--home").
const char* GetTemporaryHome();
