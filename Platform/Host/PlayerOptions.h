#pragma once
// The host's own command-line options; everything else goes to the engine as boot options.
#include <vector>

#include "Platform/Host/PlayerCallouts.h"
#include "Platform/Host/PlayerFolders.h"

struct PlayerOptions
{
    const char* bundle = ".";
    // Player-loop frames to run after the first scene has loaded.
    int frameCount = 1;
    // A fixed game-time step per frame in seconds; 0 measures real time.
    double frameTime = 0.0;
    // A frame line every this many frames; 0 prints none.
    int reportEvery = 0;
    PlayerFolderOptions folders;
    PlayerCalloutOptions callouts;
    std::vector<const char*> engineArguments;
};

void PrintPlayerUsage();
// 0 to run; otherwise the exit status (0 after --help, 2 for a bad option, with a message).
// `parsed` says whether to run.
int ParsePlayerOptions(int argc, char** argv, PlayerOptions& options, bool& parsed);
