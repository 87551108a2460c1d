#pragma once
// A profiler category groups samples and can be switched on and off. The 37 built-in
// categories are constant-initialised data; categories created at run time come from the
// registry's record allocator as one block, the record followed by its name.
//
// Any thread reads a category; the enabled switch changes while others read it (a tool switches
// categories while the dispatcher writes their states), so the flags are atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Utilities/DynamicArray.h"

class Mutex;

namespace profiling
{
class RecordAllocator;

// An index into the category colour table; an index above the last entry stands for entry 0.
typedef uint16_t CategoryColor;
constexpr CategoryColor kCategoryColorCount = 17;

// The area a built-in category belongs to; ProfilerModes is a bit set over the areas.
typedef int32_t ProfilerArea;
typedef uint32_t ProfilerModes;
constexpr ProfilerArea kProfilerAreaCount = 15;

struct Category
{
    enum Flags : uint16_t
    {
        kBuiltin = 0x1,
        // The profiler records samples of this category's markers.
        kEnabled = 0x2,
        // Created for a name a tool asked to enable before the program defined it.
        kPlaceholder = 0x4,
    };

    uint16_t id;
    std::atomic<uint16_t> flags;
    CategoryColor color;
    const char* name;

    CategoryColor GetColor() const { return color; }
    bool IsEnabled() const { return (flags.load(std::memory_order_relaxed) & kEnabled) != 0; }

    // One block with the name copied behind the record; the mutex is held around the allocation.
    static Category* Allocate(Mutex& mutex, RecordAllocator& allocator, uint16_t id, core::string_ref name,
                              CategoryColor color, uint16_t flags);

    // The 37 built-in records, in id order.
    static void GetBuiltinCategories(dynamic_array<Category*>& out);
    // The built-in record of an id below kCategoriesCount.
    static Category* GetBuiltinCategory(uint16_t id);
    static CategoryColor GetBuiltinCategoryColor(uint16_t id);
    static const ColorRGBA32& CategoryColorToRGBAColor(CategoryColor color);
};

static_assert(sizeof(std::atomic<uint16_t>) == 2 && std::atomic<uint16_t>::is_always_lock_free);
static_assert(offsetof(Category, flags) == 2 && offsetof(Category, color) == 4 && offsetof(Category, name) == 8);

// Built-in categories only: whether any category of the area is enabled, and the set of such areas.
bool GetAreaCategoriesState(ProfilerArea area);
ProfilerModes GetModesCategoriesState();
// Built-in categories only, each through profiler_set_category_enable (nothing while no profiler
// exists). Mode bits above the last area are ignored.
void SetAreaCategoriesState(ProfilerArea area, bool enabled);
void SetModesCategoriesState(ProfilerModes modes, bool enabled);
} // namespace profiling
