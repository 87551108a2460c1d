// One collector per process: the runtime carries its own, so neither it nor anything that loads it
// may bring in the shared libgc besides.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if NATRUN_COLLECTOR_ADDITIONS

namespace
{
std::vector<std::string> NeededLibraries(const std::string& file)
{
    std::vector<std::string> needed;
    FILE* pipe = popen(("readelf -d '" + file + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return needed;
    std::array<char, 512> line;
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr)
    {
        const std::string text(line.data());
        const size_t open = text.find("Shared library: [");
        if (open != std::string::npos)
            needed.push_back(text.substr(open + 17, text.find(']', open) - open - 17));
    }
    pclose(pipe);
    return needed;
}

TEST(NatrunCollectorLink, NoBinaryNeedsTheSharedCollector)
{
    const char* buildFolder = std::getenv("OXLEN_BUILD_FOLDER");
    ASSERT_NE(buildFolder, nullptr);
    std::vector<std::string> binaries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(buildFolder))
    {
        const std::string name = entry.path().filename().string();
        const bool library = name == "libnatrun.so" || name == "libnatrun_missing.so" || name == "liboxlen.so";
        const bool program =
            name == "oxlen-player" || (name.rfind("Tests.", 0) == 0 && name.find('[') == std::string::npos);
        const bool executable =
            entry.is_regular_file() &&
            (entry.status().permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
        if (executable && (library || program))
            binaries.push_back(entry.path().string());
    }
    bool sawRuntime = false;
    for (const std::string& binary : binaries)
    {
        const std::vector<std::string> needed = NeededLibraries(binary);
        EXPECT_FALSE(needed.empty()) << binary;
        for (const std::string& library : needed)
        {
            EXPECT_EQ(library.rfind("libgc.so", 0), std::string::npos) << binary << " needs " << library;
            sawRuntime = sawRuntime || library == "libnatrun.so";
        }
    }
    EXPECT_TRUE(sawRuntime) << "no binary of " << buildFolder << " loads the runtime";
}
} // namespace
#else
TEST(NatrunCollectorLink, SkippedWithTheSharedCollector)
{
    GTEST_SKIP() << "the runtime links the shared collector (OXLEN_NATRUN_SHARED_COLLECTOR): no additions to test";
}
#endif
