// The runtime library exports exactly the functions of the one list, plus its builder interface.
#include <array>
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Natrun/Tests/NatrunBuildFiles.h"
#include "Runtime/Scripting/NatrunFunctions.h"

namespace
{
std::set<std::string> ListedFunctions()
{
    std::set<std::string> names;
#define NATRUN_LIST_NAME(result, name, parameters) names.insert(#name);
    NATRUN_FUNCTIONS(NATRUN_LIST_NAME)
#undef NATRUN_LIST_NAME
    return names;
}

// The dynamic symbols the library defines whose names begin with `prefix`.
std::set<std::string> ExportedNames(const std::string& library, const std::string& prefix)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    std::array<char, 512> line;
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr)
    {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t space = text.rfind(' ');
        const std::string name = space == std::string::npos ? text : text.substr(space + 1);
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(NatrunExports, AreExactlyTheListedFunctions)
{
    const std::set<std::string> listed = ListedFunctions();
    EXPECT_EQ(listed.size(), 237u);
    const std::set<std::string> exported = ExportedNames(NatrunBuildFile("libnatrun.so"), "natrun_");
    EXPECT_EQ(exported, listed);
    // The engine's own helper of that prefix is not the runtime's.
    EXPECT_EQ(exported.count("natrun_array_new_2d"), 0u);
}

TEST(NatrunExports, TheFailingVariantLacksJustTwo)
{
    std::set<std::string> expected = ListedFunctions();
    expected.erase("natrun_init");
    expected.erase("natrun_set_default_thread_affinity");
    EXPECT_EQ(ExportedNames(NatrunBuildFile("libnatrun_missing.so"), "natrun_"), expected);
}

// The collector's additions are exported for the runtime's own use when the runtime carries them.
const std::set<std::string> kCollectorAdditions = {"GC_foreach_heap_section",     "GC_get_heap_section_count",
                                                   "HeapSectionCountIncrementer", "GC_init_gcj_vector",
                                                   "GC_gcj_vector_malloc",        "GC_gcj_vector_mark_proc"};

TEST(NatrunExports, NothingElseButTheBuilderAndTheCollectorAdditions)
{
    const std::string library = NatrunBuildFile("libnatrun.so");
    const std::set<std::string> all = ExportedNames(library, "");
    std::set<std::string> additions;
    for (const std::string& name : all)
    {
        const bool runtime = name.compare(0, 7, "natrun_") == 0;
        const bool builder = name.compare(0, 12, "natrunbuild_") == 0;
        if (kCollectorAdditions.count(name) != 0)
            additions.insert(name);
        else
            EXPECT_TRUE(runtime || builder) << name;
    }
#if NATRUN_COLLECTOR_ADDITIONS
    EXPECT_EQ(additions, kCollectorAdditions);
#else
    EXPECT_TRUE(additions.empty());
#endif
    EXPECT_FALSE(ExportedNames(library, "natrunbuild_").empty());
}
} // namespace
