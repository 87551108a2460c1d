#pragma once
// The application's folders, laid out for the engine as a device would: the data bundle is the
// player's bundle folder; the library (with its caches) and the documents folders default to a
// per-user data folder, "$HOME/.local/share/oxlen3d". The player stores them before the runtime
// starts, in place of the host interface that will report them.

struct PlayerFolderOptions
{
    const char* library = nullptr;
    const char* caches = nullptr;
    const char* documents = nullptr;
};

void PrintPlayerFolderUsage();
// Takes "--library <folder>", "--caches <folder>" or "--documents <folder>" at argv[index]: the
// number of arguments taken, 0 when the argument is none of them, -1 (with a message) when its
// folder is missing.
int ParsePlayerFolderOption(int argc, char** argv, int index, PlayerFolderOptions& options);
// Creates the folders that are missing and stores all four for the engine. A folder that cannot be
// created or stored is reported on standard error; the engine then finds it missing or empty.
void InstallPlayerFolders(const char* bundle, const PlayerFolderOptions& options);
