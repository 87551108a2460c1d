#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingMethodFiltering.h"

using namespace ScriptingMethodFiltering;

namespace
{
TEST(ScriptingMethodFiltering, FiltersOnInstanceStaticAndParameters)
{
    const struct
    {
        uint32_t filter;
        bool isInstance;
        int parameterCount;
        bool matches;
    } cases[] = {
        {0, true, 3, true},   {0, false, 0, true}, {1, true, 1, true},   {1, false, 0, false}, {2, false, 2, true},
        {2, true, 0, false},  {4, true, 0, true},  {4, false, 1, false}, {4, true, -1, true},  {3, true, 0, false},
        {3, false, 0, false}, {8, false, 5, true}, {5, true, 2, false},  {6, false, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " instance " << c.isInstance << " parameters "
                                        << c.parameterCount);
        EXPECT_EQ(MethodDescriptionMatchesSearchFilter(static_cast<MethodSearchFilter>(c.filter), c.isInstance,
                                                       c.parameterCount),
                  c.matches);
    }
}

TEST(ScriptingMethodFiltering, OnlyTheSignatureBitsAskForACheck)
{
    EXPECT_FALSE(FilterOnSignature(kAnyMethod));
    EXPECT_FALSE(FilterOnSignature(kDontSearchBaseClasses));
    for (uint32_t bit : {1u, 2u, 4u, 9u})
        EXPECT_TRUE(FilterOnSignature(static_cast<MethodSearchFilter>(bit))) << bit;
}
} // namespace
