#include "Platform/Host/PlayerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The value after argv[index] as a whole number within the bounds; false when it is none.
bool ParseCount(int argc, char** argv, int index, long low, long high, int& value)
{
    char* end = nullptr;
    const long number = index + 1 < argc ? strtol(argv[index + 1], &end, 10) : low - 1;
    if (end == nullptr || end == argv[index + 1] || *end != '\0' || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

// "--rendering-api": -1 (batch mode) or 4 (Metal), the two answers the library knows.
bool ParseRenderingAPI(int argc, char** argv, int index, int& value)
{
    int api = 0;
    if (!ParseCount(argc, argv, index, -1, 4, api) || (api != -1 && api != 4))
        return false;
    value = api;
    return true;
}

// "--callouts all|called".
bool ParseCallouts(int argc, char** argv, int index, bool& storedOnly)
{
    const char* which = index + 1 < argc ? argv[index + 1] : "";
    if (strcmp(which, "all") != 0 && strcmp(which, "called") != 0)
        return false;
    storedOnly = strcmp(which, "all") == 0;
    return true;
}

bool ParseSeconds(int argc, char** argv, int index, double& value)
{
    char* end = nullptr;
    const double number = index + 1 < argc ? strtod(argv[index + 1], &end) : -1.0;
    if (end == nullptr || end == argv[index + 1] || *end != '\0' || !(number > 0.0 && number <= 10.0))
        return false;
    value = number;
    return true;
}
} // namespace

void PrintPlayerUsage()
{
    printf("usage: oxlen-player [--bundle <folder>] [--frames <count>] [engine options...]\n"
           "  --bundle <folder>     the application bundle; its Data/boot.config is read when present\n"
           "  --frames <count>      frames to run once the first scene has loaded (default 1)\n"
           "  --frame-time <s>      each frame advances game time by <s> seconds (0 < s <= 10) and runs at once;\n"
           "                        without it frames are paced at about 60 a second on real time\n"
           "  --report-every <n>    prints a frame line (frame, game time, delta, fixed steps since the last line) every n frames\n"
           "  --rendering-api <n>   the rendering API the host reports: -1 batch mode (default), 4 Metal\n"
           "  --callouts all|called  installs every host call-out (default) or only those the library calls\n"
           "  -<key> [values]       a boot option for this run, replacing the value from boot.config\n"
           "  -profiler-log-file <path>  records a profiler capture of the run to <path>.raw\n"
           "  -player-connection-mode listen|connect  accept a development tool (off by default)\n"
           "  -profiler-enable      profiles from start-up into the capture file, or to a tool connected at start-up\n");
    PrintPlayerFolderUsage();
}

int ParsePlayerOptions(int argc, char** argv, PlayerOptions& options, bool& parsed)
{
    parsed = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* option = argv[i];
        const char* error = nullptr;
        if (strcmp(option, "--help") == 0)
        {
            PrintPlayerUsage();
            return 0;
        }
        if (strcmp(option, "--frames") == 0)
            error = ParseCount(argc, argv, i, 1, 1000000, options.frameCount) ? nullptr
                                                                                : "--frames needs a count from 1 to 1000000";
        else if (strcmp(option, "--report-every") == 0)
            error = ParseCount(argc, argv, i, 1, 1000000, options.reportEvery)
                        ? nullptr
                        : "--report-every needs a count from 1 to 1000000";
        else if (strcmp(option, "--frame-time") == 0)
            error = ParseSeconds(argc, argv, i, options.frameTime) ? nullptr
                                                                   : "--frame-time needs seconds above 0, at most 10";
        else if (strcmp(option, "--rendering-api") == 0)
            error = ParseRenderingAPI(argc, argv, i, options.callouts.renderingAPI)
                        ? nullptr
                        : "--rendering-api needs -1 (batch mode) or 4 (Metal)";
        else if (strcmp(option, "--callouts") == 0)
            error = ParseCallouts(argc, argv, i, options.callouts.storedOnly) ? nullptr
                                                                               : "--callouts needs all or called";
        else if (strcmp(option, "--bundle") == 0)
        {
            if (i + 1 < argc)
                options.bundle = argv[i + 1];
            else
                error = "--bundle needs a folder";
        }
        else
        {
            const int folderArguments = ParsePlayerFolderOption(argc, argv, i, options.folders);
            if (folderArguments < 0)
            {
                PrintPlayerUsage();
                return 2;
            }
            if (folderArguments == 0)
                options.engineArguments.push_back(option);
            i += folderArguments > 0 ? folderArguments - 1 : 0;
            continue;
        }
        if (error != nullptr)
        {
            fprintf(stderr, "oxlen-player: %s\n", error);
            PrintPlayerUsage();
            return 2;
        }
        ++i;
    }
    parsed = true;
    return 0;
}
