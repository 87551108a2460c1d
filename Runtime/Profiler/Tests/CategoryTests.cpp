#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

namespace
{
using profiling::Category;

struct BuiltinRow
{
    uint16_t id;
    const char* name;
    uint16_t flags;
    uint16_t color;
};

constexpr BuiltinRow kBuiltins[] = {
    {0, "Render", 0x3, 0},
    {1, "Scripts", 0x1, 1},
    {2, "Managed Jobs", 0x1, 1},
    {3, "Fervo Jobs", 0x1, 2},
    {4, "Gui", 0x1, 3},
    {5, "Physics", 0x3, 4},
    {6, "Animation", 0x1, 5},
    {7, "Ai", 0x1, 3},
    {8, "Audio", 0x3, 6},
    {9, "Audio Job", 0x3, 7},
    {10, "Audio Update Job", 0x3, 8},
    {11, "Video", 0x3, 3},
    {12, "Particles", 0x1, 3},
    {13, "Lighting", 0x3, 9},
    {14, "Network", 0x3, 3},
    {15, "Loading", 0x1, 3},
    {16, "Other", 0x1, 3},
    {17, "GC", 0x1, 10},
    {18, "VSync", 0x1, 11},
    {19, "Overhead", 0x1, 3},
    {20, "PlayerLoop", 0x1, 3},
    {21, "Director", 0x1, 3},
    {22, "Vr", 0x1, 3},
    {23, "Memory", 0x3, 12},
    {24, "Internal", 0x1, 13},
    {25, "FileIO", 0x1, 3},
    {26, "UI Layout", 0x3, 14},
    {27, "UI Render", 0x3, 14},
    {28, "VFX", 0x1, 0},
    {29, "Build Interface", 0x1, 15},
    {30, "Input", 0x1, 16},
    {31, "Virtual Texturing", 0x3, 3},
    {32, "GPU", 0x1, 3},
    {33, "Physics2D", 0x3, 3},
    {34, "Network Operations", 0x3, 3},
    {35, "UI Details", 0x3, 3},
    {36, "Debug", 0x3, 3},
};
static_assert(sizeof(kBuiltins) / sizeof(kBuiltins[0]) == profiling::kCategoriesCount);

TEST(Category, BuiltinTableHoldsIdsNamesFlagsAndColoursInIdOrder)
{
    dynamic_array<Category*> builtins;
    Category::GetBuiltinCategories(builtins);
    ASSERT_EQ(builtins.size(), size_t(profiling::kCategoriesCount));
    for (const BuiltinRow& row : kBuiltins)
    {
        SCOPED_TRACE(row.name);
        const Category* category = builtins[row.id];
        EXPECT_EQ(category->id, row.id);
        EXPECT_STREQ(category->name, row.name);
        EXPECT_EQ(category->flags.load(), row.flags);
        EXPECT_EQ(category->GetColor(), row.color);
        EXPECT_EQ(Category::GetBuiltinCategoryColor(row.id), row.color);
        EXPECT_EQ(Category::GetBuiltinCategory(row.id), category);
    }
    EXPECT_EQ(profiling::kProfilerCategoryDebug, 36);
    EXPECT_EQ(profiling::kProfilerCategoryMemory, 23);
}

TEST(Category, BuiltinColourOfAnUnknownIdIsZero)
{
    EXPECT_EQ(Category::GetBuiltinCategoryColor(37), 0);
    EXPECT_EQ(Category::GetBuiltinCategoryColor(0xFFFF), 0);
}

TEST(Category, ColourTableHoldsPackedAndByteForms)
{
    constexpr uint32_t kColors[] = {0x7B9E05FF, 0x3488A7FF, 0x2ECC71FF, 0x7A7B1EFF, 0xCC7000FF, 0x5AB2BCFF,
                                    0x50A05DFF, 0x7142B7FF, 0xA242B7FF, 0x882807FF, 0x72680CFF, 0xC5A206FF,
                                    0xB2194CFF, 0x646464BF, 0x614985FF, 0x4EC9B0FF, 0x4EC9F0FF};
    for (uint16_t index = 0; index < 17; ++index)
    {
        const ColorRGBA32& color = Category::CategoryColorToRGBAColor(index);
        const uint32_t packed = uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
        EXPECT_EQ(packed, kColors[index]) << "colour " << index;
    }
}

TEST(Category, ColourAboveTheTableStandsForEntryZero)
{
    EXPECT_EQ(&Category::CategoryColorToRGBAColor(17), &Category::CategoryColorToRGBAColor(0));
    EXPECT_EQ(&Category::CategoryColorToRGBAColor(0xFFFF), &Category::CategoryColorToRGBAColor(0));
    EXPECT_EQ(Category::CategoryColorToRGBAColor(17).r, 0x7B);
}

// Enables exactly the given built-in categories for one test and restores the table afterwards.
class CategoryAreaTest : public testing::Test
{
protected:
    void SetUp() override { Category::GetBuiltinCategories(builtins); }
    void EnableOnly(std::initializer_list<uint16_t> ids)
    {
        for (Category* category : builtins)
            category->flags &= uint16_t(~Category::kEnabled);
        for (uint16_t id : ids)
            builtins[id]->flags |= Category::kEnabled;
    }

    BuiltinCategoryFlagsScope restore;
    dynamic_array<Category*> builtins;
};

TEST_F(CategoryAreaTest, GpuAreaFollowsTheGpuCategoryAlone)
{
    EnableOnly({});
    EXPECT_FALSE(profiling::GetAreaCategoriesState(1));
    EnableOnly({profiling::kProfilerCategoryGPU});
    EXPECT_TRUE(profiling::GetAreaCategoriesState(1));
    EXPECT_FALSE(profiling::GetAreaCategoriesState(0));
    EXPECT_EQ(profiling::GetModesCategoriesState(), 1u << 1);
}

TEST_F(CategoryAreaTest, AnAreaWithoutCategoriesIsNeverEnabled)
{
    EnableOnly({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36});
    EXPECT_FALSE(profiling::GetAreaCategoriesState(15));
    EXPECT_FALSE(profiling::GetAreaCategoriesState(-1));
    EXPECT_EQ(profiling::GetModesCategoriesState(), 0x7FFFu);
}

TEST_F(CategoryAreaTest, StartingStateEnablesTheAreasOfCategoriesWithFlags3)
{
    // Areas 0 (the CPU categories) and 1 (GPU) start disabled; every other area has a category on.
    EXPECT_EQ(profiling::GetModesCategoriesState(), 0x7FFCu);
}

TEST_F(CategoryAreaTest, AreaOfEachCategory)
{
    const struct
    {
        uint16_t id;
        profiling::ProfilerArea area;
    } cases[] = {{0, 2},   {5, 6},   {8, 4},  {9, 4},  {10, 4}, {11, 5},  {13, 12}, {14, 8}, {23, 3}, {26, 10},
                 {27, 10}, {31, 13}, {32, 1}, {33, 7}, {34, 9}, {35, 11}, {36, 14}, {1, 0},  {17, 0}, {30, 0}};
    for (const auto& c : cases)
    {
        EnableOnly({c.id});
        EXPECT_EQ(profiling::GetModesCategoriesState(), 1u << c.area) << "category " << c.id;
    }
}

TEST_F(CategoryAreaTest, TwentyBuiltinCategoriesBelongToAreaZero)
{
    int inAreaZero = 0;
    for (uint16_t id = 0; id < profiling::kCategoriesCount; ++id)
    {
        EnableOnly({id});
        inAreaZero += profiling::GetAreaCategoriesState(0) ? 1 : 0;
    }
    EXPECT_EQ(inAreaZero, 20);
}
} // namespace
