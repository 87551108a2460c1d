#include "Runtime/Profiler/ProfilerCategory.h"

#include <new>

#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/RecordAllocator.h"

namespace profiling
{
namespace
{
struct CategoryColorEntry
{
    uint32_t rgba; // 0xRRGGBBAA
    ColorRGBA32 color;
};

constexpr CategoryColorEntry MakeColor(uint32_t rgba)
{
    return {rgba, {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)}};
}

constexpr CategoryColorEntry kCategoryColors[kCategoryColorCount] = {
    MakeColor(0x7B9E05FF), MakeColor(0x3488A7FF), MakeColor(0x2ECC71FF), MakeColor(0x7A7B1EFF), MakeColor(0xCC7000FF),
    MakeColor(0x5AB2BCFF), MakeColor(0x50A05DFF), MakeColor(0x7142B7FF), MakeColor(0xA242B7FF), MakeColor(0x882807FF),
    MakeColor(0x72680CFF), MakeColor(0xC5A206FF), MakeColor(0xB2194CFF), MakeColor(0x646464BF), MakeColor(0x614985FF),
    MakeColor(0x4EC9B0FF), MakeColor(0x4EC9F0FF),
};

constexpr uint16_t kOn = Category::kBuiltin | Category::kEnabled;
constexpr uint16_t kOff = Category::kBuiltin;

// Mutable: the profiler runtime switches kEnabled on these records.
constinit Category s_BuiltinCategories[kCategoriesCount] = {
    {0, kOn, 0, "Render"},
    {1, kOff, 1, "Scripts"},
    {2, kOff, 1, "Managed Jobs"},
    {3, kOff, 2, "Fervo Jobs"},
    {4, kOff, 3, "Gui"},
    {5, kOn, 4, "Physics"},
    {6, kOff, 5, "Animation"},
    {7, kOff, 3, "Ai"},
    {8, kOn, 6, "Audio"},
    {9, kOn, 7, "Audio Job"},
    {10, kOn, 8, "Audio Update Job"},
    {11, kOn, 3, "Video"},
    {12, kOff, 3, "Particles"},
    {13, kOn, 9, "Lighting"},
    {14, kOn, 3, "Network"},
    {15, kOff, 3, "Loading"},
    {16, kOff, 3, "Other"},
    {17, kOff, 10, "GC"},
    {18, kOff, 11, "VSync"},
    {19, kOff, 3, "Overhead"},
    {20, kOff, 3, "PlayerLoop"},
    {21, kOff, 3, "Director"},
    {22, kOff, 3, "Vr"},
    {23, kOn, 12, "Memory"},
    {24, kOff, 13, "Internal"},
    {25, kOff, 3, "FileIO"},
    {26, kOn, 14, "UI Layout"},
    {27, kOn, 14, "UI Render"},
    {28, kOff, 0, "VFX"},
    {29, kOff, 15, "Build Interface"},
    {30, kOff, 16, "Input"},
    {31, kOn, 3, "Virtual Texturing"},
    {32, kOff, 3, "GPU"},
    {33, kOn, 3, "Physics2D"},
    {34, kOn, 3, "Network Operations"},
    {35, kOn, 3, "UI Details"},
    {36, kOn, 3, "Debug"},
};

// The area of each built-in category, by id.
constexpr ProfilerArea kBuiltinCategoryAreas[kCategoriesCount] = {
    2, 0, 0, 0, 0, 6, 0, 0, 4, 4, 4, 5, 0, 12, 8, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 10, 10, 0, 0, 0, 13, 1, 7, 9, 11, 14,
};
} // namespace

Category* Category::Allocate(Mutex& mutex, RecordAllocator& allocator, uint16_t id, core::string_ref name,
                             CategoryColor color, uint16_t flags)
{
    const char* nameCopy;
    void* block = AllocateRecordWithName(mutex, allocator, sizeof(Category), alignof(Category), name, nameCopy);
    return new (block) Category{id, flags, color, nameCopy};
}

void Category::GetBuiltinCategories(dynamic_array<Category*>& out)
{
    out.clear();
    out.reserve(kCategoriesCount);
    for (Category& category : s_BuiltinCategories)
        out.push_back(&category);
}

Category* Category::GetBuiltinCategory(uint16_t id)
{
    return &s_BuiltinCategories[id];
}

CategoryColor Category::GetBuiltinCategoryColor(uint16_t id)
{
    return id < kCategoriesCount ? s_BuiltinCategories[id].color : 0;
}

const ColorRGBA32& Category::CategoryColorToRGBAColor(CategoryColor color)
{
    return kCategoryColors[color < kCategoryColorCount ? color : 0].color;
}

bool GetAreaCategoriesState(ProfilerArea area)
{
    for (uint16_t id = 0; id < kCategoriesCount; ++id)
    {
        if (kBuiltinCategoryAreas[id] == area && s_BuiltinCategories[id].IsEnabled())
            return true;
    }
    return false;
}

ProfilerModes GetModesCategoriesState()
{
    ProfilerModes modes = 0;
    for (uint16_t id = 0; id < kCategoriesCount; ++id)
    {
        if (s_BuiltinCategories[id].IsEnabled())
            modes |= ProfilerModes(1) << kBuiltinCategoryAreas[id];
    }
    return modes;
}

void SetAreaCategoriesState(ProfilerArea area, bool enabled)
{
    for (uint16_t id = 0; id < kCategoriesCount; ++id)
    {
        if (kBuiltinCategoryAreas[id] == area)
            profiler_set_category_enable(id, enabled);
    }
}

void SetModesCategoriesState(ProfilerModes modes, bool enabled)
{
    for (uint16_t id = 0; id < kCategoriesCount; ++id)
    {
        if ((modes & (ProfilerModes(1) << kBuiltinCategoryAreas[id])) != 0)
            profiler_set_category_enable(id, enabled);
    }
}
} // namespace profiling
