#pragma once
// Paths of this build's own programs and libraries, for tests that run or load them. CTest passes
// them in the environment (oxlen_test's NEEDS_PLAYER and ENVIRONMENT), so that no object holds the
// build folder's path and a clone elsewhere reuses the objects.
#include <cstdio>
#include <cstdlib>
#include <string>

inline const char* TestEnvironmentPath(const char* variable)
{
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0')
    {
        std::fprintf(stderr, "%s is not set: run this test through ctest\n", variable);
        return "/nonexistent";
    }
    return path;
}

inline std::string TestPlayerPath()
{
    return TestEnvironmentPath("OXLEN_PLAYER_PATH");
}

// A bundle the player starts, runs and stops: global managers without scenes or scripts. It is
// built beside the player (Platform/Host).
inline std::string TestEmptyGameBundle()
{
    const std::string player = TestPlayerPath();
    return player.substr(0, player.rfind('/') + 1) + "EmptyGame";
}
