#pragma once
// Where the host application of this build is, for tests that run it. CTest passes it in the
// environment (tests declared NEEDS_PLAYER), so that no object holds the build folder's path.
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string TestPlayerPath()
{
    const char* path = std::getenv("OXLEN_PLAYER_PATH");
    if (path == nullptr || *path == '\0')
    {
        std::fprintf(stderr, "OXLEN_PLAYER_PATH is not set: run this test through ctest\n");
        return "false";
    }
    return path;
}
