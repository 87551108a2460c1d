// Name paths: building them from transforms and finding transforms by them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformPath.h"

using namespace transformtest;

namespace
{
class TransformPathTest : public TransformComponentTest
{
protected:
    void SetUp() override
    {
        TransformComponentTest::SetUp();
        a = MakeTransform("A");
        b = MakeTransform("B", a);
        c = MakeTransform("C", a);
        x = MakeTransform("X", a);
        dotted = MakeTransform("..B", a);
    }

    static std::string NameOf(const Transform* transform)
    {
        return transform != nullptr ? transform->GetName() : "(none)";
    }

    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
    Transform* x = nullptr;
    Transform* dotted = nullptr;
};
} // namespace

TEST_F(TransformPathTest, PathsAreTheNamesBelowTheRoot)
{
    EXPECT_EQ(std::string(CalculateTransformPath(*c, a).c_str()), "C");
    EXPECT_EQ(std::string(CalculateTransformPath(*c, nullptr).c_str()), "A/C");
    EXPECT_EQ(std::string(CalculateTransformPath(*a, a).c_str()), "");
    EXPECT_EQ(std::string(CalculateTransformPath(*c, b).c_str()), "A/C");

    core::string path;
    AppendTransformPath(path, "A");
    AppendTransformPath(path, "B");
    EXPECT_EQ(std::string(path.c_str()), "A/B");
}

TEST_F(TransformPathTest, RelativePathsFollowNamesAndParents)
{
    const struct
    {
        Transform* start;
        const char* path;
        const char* found;
    } cases[] = {
        {a, "B", "B"},       {a, "B/..", "A"}, {b, "../X", "X"}, {a, "..", "(none)"}, {a, "", "A"},
        {a, "..B", "..B"},   {b, "..", "A"},   {a, "b", "(none)"}, {a, "B/C", "(none)"}, {a, "BB", "(none)"},
        {b, "../../A", "(none)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NameOf(FindRelativeTransformWithPath(*c.start, c.path, false)), c.found);
    }
}

TEST_F(TransformPathTest, SiblingsOfEqualNamesAreAllTried)
{
    Transform* first = MakeTransform("Twin", a);
    Transform* second = MakeTransform("Twin", a);
    Transform* d = MakeTransform("D", second);
    EXPECT_EQ(FindRelativeTransformWithPath(*a, "Twin/D", false), d);
    EXPECT_EQ(FindRelativeTransformWithPath(*a, "Twin", false), first);
}

TEST_F(TransformPathTest, OnlyActiveChildrenMatchTheFirstComponentWhenAsked)
{
    b->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_EQ(FindRelativeTransformWithPath(*a, "B", true), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*a, "B", false), b);
}

TEST_F(TransformPathTest, ActivePathsStartAtActiveGameObjects)
{
    Transform* holder = MakeTransform("Holder");
    Transform* nested = MakeTransform("N", holder);
    Transform* leaf = MakeTransform("L", nested);
    MakeTransform("AB");
    const struct
    {
        const char* path;
        Transform* found;
    } cases[] = {
        {"/A/B", b},      {"A/B", b},      {"/N/L", nullptr}, {"N/L", leaf}, {"AB/C", nullptr},
        {"/A", a},        {"A/", a},       {"/", nullptr},    {"", nullptr}, {"Holder/N/L", leaf},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FindActiveTransformWithPath(c.path), c.found);
    }
    EXPECT_EQ(FindRelativeTransformWithPath(*leaf, "/A/X", false), x);
}

TEST_F(TransformPathTest, NamesAreFoundInDepthFirstPreOrder)
{
    Transform* deep = MakeTransform("X", b);
    EXPECT_EQ(FindTransformWithName(a, "X"), deep);
    EXPECT_EQ(FindTransformWithName(a, "A"), a);
    EXPECT_EQ(FindTransformWithName(c, "X"), nullptr);
    EXPECT_EQ(FindTransformWithName(nullptr, "X"), nullptr);
}
