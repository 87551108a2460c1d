// A job-code library as a game ships it, for the compiler service's tests: its initialisation keeps
// the engine's function lookup, and it exports one compiled script method.
#include <cstdint>

#define FERVO_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using Lookup = const void* (*)(const char* name);

Lookup gLookup = nullptr;
int gInitializeCount = 0;
} // namespace

FERVO_TEST_EXPORT void FervoTestInitialize(Lookup lookup) __asm__("fervo.initialize");
void FervoTestInitialize(Lookup lookup)
{
    gLookup = lookup;
    ++gInitializeCount;
}

// How often the library was initialised while it stayed loaded.
FERVO_TEST_EXPORT int FervoTestInitializeCount()
{
    return gInitializeCount;
}

// The engine function of a name, as compiled code asks for it.
FERVO_TEST_EXPORT const void* FervoTestLookup(const char* name)
{
    return gLookup != nullptr ? gLookup(name) : nullptr;
}

// Game.FervoJobs.Sum(int, float) of the assembly FervoScripts.
FERVO_TEST_EXPORT int FervoTestSum(int a, float b)
{
    return a + static_cast<int>(b);
}

// Also exported under the hash text of its signature "Game.FervoJobs, FervoScripts::Sum(System.Int32,
// mscorlib|System.Single, mscorlib)"; the name begins with a digit, which only a quoted symbol allows.
__asm__(".globl \"9f4450c0b029c51fa5830ed57f45afc2\"\n"
        ".type \"9f4450c0b029c51fa5830ed57f45afc2\", @function\n"
        ".set \"9f4450c0b029c51fa5830ed57f45afc2\", FervoTestSum\n");
