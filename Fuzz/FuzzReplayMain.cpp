// The test form of a fuzz target: replays every file of the target's seed corpus, whose folder
// CTest names in OXLEN_FUZZ_CORPUS, through the target's LLVMFuzzerTestOneInput. Each input gets a
// heap block of exactly its size, as libFuzzer gives it, so that a read past its end is caught by
// the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Runtime/Testing/TestEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target, as in libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
std::vector<std::filesystem::path> SeedFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
} // namespace

TEST(FuzzReplay, EverySeedRunsCleanly)
{
    const std::vector<std::filesystem::path> seeds = SeedFiles(TestEnvironmentPath("OXLEN_FUZZ_CORPUS"));
    ASSERT_FALSE(seeds.empty()) << "no seed files in the corpus folder";
    if (LLVMFuzzerInitialize != nullptr)
    {
        int argc = 0;
        char** argv = nullptr;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    for (const std::filesystem::path& seed : seeds)
    {
        // Named before the run, so that a sanitizer report can be traced to its seed.
        std::fprintf(stderr, "replaying %s\n", seed.filename().c_str());
        const std::vector<uint8_t> bytes = ReadFile(seed);
        const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.get(), bytes.size()), 0) << seed;
    }
}
