// Feeds arbitrary bytes to the boot configuration's file reader, as the "boot.config" of a data
// folder, and reads the result as the engine would. The file lives in memory (a memfd), so that a
// run touches no disk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "Fuzz/BootConfigReading.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/BootConfig.h"

namespace
{
int s_File = -1;
char s_Path[64];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    s_File = memfd_create("boot.config", 0);
    fuzzing::Check(s_File >= 0);
    std::snprintf(s_Path, sizeof(s_Path), "/proc/self/fd/%d", s_File);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::Check(ftruncate(s_File, 0) == 0 && pwrite(s_File, data, size, 0) == ssize_t(size));
    BootConfig::Data& config = BootConfig::GetGlobalConfig();
    fuzzing::Check(config.InitFromFile(nullptr, 0, s_Path));
    fuzzing::ReadBootConfig(config);
    config.RemoveAll();
    return 0;
}
