#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/ApplicationFiles.h"

TEST(ApplicationFiles, TheExecutableIsTheRunningProgramAndNeverALoadedLibrary)
{
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    ASSERT_GT(length, 0);
    program[length] = 0;
    const core::string executable = GetApplicationExecutablePath();
    EXPECT_EQ(executable, program);
    struct stat info;
    ASSERT_EQ(stat(program, &info), 0);
    EXPECT_EQ(GetApplicationExecutableFileSize(), int64_t(info.st_size));

    const dynamic_array<core::string> libraries = GetLoadedDylibs();
    bool engineListed = false;
    uint64_t total = 0;
    for (const core::string& path : libraries)
    {
        EXPECT_FALSE(path.empty()) << "the loader's unnamed entry is the executable";
        EXPECT_NE(path, executable);
        engineListed = engineListed || path.find("liboxlen.so") != core::string::npos;
        if (stat(path.c_str(), &info) == 0)
            total += uint64_t(info.st_size);
    }
    EXPECT_TRUE(engineListed);
    EXPECT_EQ(GetLoadedDylibFileSize(), total) << "images without a file, like the kernel's, add nothing";
}
