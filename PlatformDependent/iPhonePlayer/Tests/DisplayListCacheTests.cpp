// The display cache keeps each display in its slot while it stays connected, fills holes first,
// asks the host for a resolution only when it does not know it, and hands scripts its displays.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Tests/ScreenTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// "AB" reports displays A and B.
void ReportDisplays(const std::string& names)
{
    std::vector<void*> displays;
    for (char name : names)
        displays.push_back(ScreenTestDisplay(name));
    OxlenUpdateDisplayListCache(displays.data(), int(displays.size()));
}

// The slots in use, "-" for a hole.
std::string CachedSlots()
{
    std::string slots;
    for (uint32_t slot = 0; slot < GetDisplayDeviceSlotCount(); ++slot)
    {
        const DisplayDevice* device = OxlenDisplayManager_GetDisplayDeviceAt(int(slot));
        slots += device != nullptr ? ScreenTestDisplayName(device->handle) : "-";
    }
    return slots;
}

// What the scripts heard: each list as display names ("-" for a zero handle), then "fired".
std::vector<std::string> g_ScriptDisplayEvents;

NatrunObject* RecordDisplayList(const NatrunMethod*, void*, void** arguments)
{
    const ScriptingArrayPtr list(static_cast<NatrunObject*>(arguments[0]));
    std::string names;
    for (uint32_t i = 0; i < scripting_array_length(list); ++i)
    {
        void* handle = *static_cast<void**>(scripting_array_element_ptr(list, int(i), sizeof(void*)));
        names += handle != nullptr ? ScreenTestDisplayName(handle) : "-";
    }
    g_ScriptDisplayEvents.push_back(names);
    return nullptr;
}

NatrunObject* RecordDisplaysFired(const NatrunMethod*, void*, void**)
{
    g_ScriptDisplayEvents.push_back("fired");
    return nullptr;
}

class DisplayListCacheTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        using namespace NatrunBinding;
        CoreScriptingClasses& classes = GetCoreScriptingClasses();
        m_Recreate = classes.displayRecreateDisplayList;
        m_Fire = classes.displayFireDisplaysUpdated;
        NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new("DisplayListCacheTests"), "Tests",
                                                   "DisplayRecorder", GetCommonScriptingClasses().systemObject,
                                                   kNatrunTypeAttributePublic);
        const NatrunType* list = natrun_class_get_type(natrun_array_class_get(GetCommonScriptingClasses().intPtr, 1));
        const auto attributes = NatrunMethodAttributes(kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic);
        classes.displayRecreateDisplayList =
            natrunbuild_class_add_method(klass, "Recreate", &RecordDisplayList, attributes, nullptr, 1, &list, nullptr);
        classes.displayFireDisplaysUpdated =
            natrunbuild_class_add_method(klass, "Fire", &RecordDisplaysFired, attributes, nullptr, 0, nullptr, nullptr);
        g_ScriptDisplayEvents.clear();
    }

    void TearDown() override
    {
        GetCoreScriptingClasses().displayRecreateDisplayList = m_Recreate;
        GetCoreScriptingClasses().displayFireDisplaysUpdated = m_Fire;
        ScreenTest::TearDown();
    }

private:
    ScriptingMethodPtr m_Recreate = nullptr;
    ScriptingMethodPtr m_Fire = nullptr;
};

TEST_F(DisplayListCacheTest, DisplaysKeepTheirSlotsAndNewOnesFillHoles)
{
    const struct
    {
        std::vector<std::string> lists;
        const char* slots;
    } cases[] = {
        {{}, "AB"},
        {{"ABC"}, "ABC"},
        {{"BA"}, "AB"},
        {{"B"}, "-B"},
        {{"B", "CB"}, "CB"},
        {{""}, "--"},
        {{"B", "DCB"}, "DBC"},
    };
    for (const auto& c : cases)
    {
        ClearDisplayListCache();
        ReportDisplays("AB");
        for (const std::string& list : c.lists)
            ReportDisplays(list);
        EXPECT_EQ(CachedSlots(), c.slots) << ::testing::PrintToString(c.lists);
    }
}

TEST_F(DisplayListCacheTest, ANinthDisplayGetsNoSlotAndScriptsSeeAZeroHandle)
{
    ReportDisplays("ABCDEFGHI");
    EXPECT_EQ(CachedSlots(), "ABCDEFGH");
    EXPECT_EQ(GetReportedDisplayCount(), 9u);
    iphone::DeliverPlatformEvents();
    iphone::DeliverPlatformEvents();
    EXPECT_EQ(g_ScriptDisplayEvents, (std::vector<std::string>{"ABCDEFGH-", "fired"}));

    // A freed slot takes the display that had none.
    ReportDisplays("ACDEFGHI");
    EXPECT_EQ(CachedSlots(), "AICDEFGH");
    OxlenUpdateScriptingDisplayListFromCache();
    EXPECT_EQ(g_ScriptDisplayEvents.back(), "AICDEFGH");
}

TEST_F(DisplayListCacheTest, TheRenderingResolutionIsAskedOnceUntilInvalidated)
{
    TheScreenTestHost().renderingResolutions[ScreenTestDisplay('B')] = {1920, 1080};
    ReportDisplays("AB");
    const DisplayDevice* device = OxlenDisplayManager_GetDisplayDeviceAt(1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->renderingWidth, 1920);
    EXPECT_EQ(device->renderingHeight, 1080);
    OxlenDisplayManager_GetDisplayDeviceAt(1);
    EXPECT_EQ(TheScreenTestHost().resolutionQueries, 1);

    OxlenInvalidateDisplayDataCache(ScreenTestDisplay('B'));
    OxlenInvalidateDisplayDataCache(ScreenTestDisplay('E'));
    TheScreenTestHost().renderingResolutions[ScreenTestDisplay('B')] = {1280, 720};
    EXPECT_EQ(OxlenDisplayManager_GetDisplayDeviceAt(1)->renderingWidth, 1280);
    EXPECT_EQ(TheScreenTestHost().resolutionQueries, 2);
    ReportDisplays("AB");
    OxlenDisplayManager_GetDisplayDeviceAt(1);
    OxlenDisplayManager_GetDisplayDeviceAt(1);
    EXPECT_EQ(TheScreenTestHost().resolutionQueries, 3);

    for (int index : {-1, 2, 8, 100})
        EXPECT_EQ(OxlenDisplayManager_GetDisplayDeviceAt(index), nullptr) << index;
}

TEST_F(DisplayListCacheTest, DisplayManagerFunctions)
{
    ReportDisplays("AB");
    ReportDisplays("B");
    ReportDisplays("AB");
    // A is now in slot 0 again (its hole), B in slot 1; only A is active on this host.
    const std::pair<int, bool> active[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {8, false}};
    for (const auto& [index, expected] : active)
        EXPECT_EQ(OxlenDisplayManager_DisplayActiveAt(index), expected) << index;

    EXPECT_EQ(OxlenDisplayManager_ActivateDisplay(ScreenTestDisplay('B'), 0, 1080, 60), 0);
    EXPECT_EQ(OxlenDisplayManager_ActivateDisplay(ScreenTestDisplay('A'), 1280, 720, 60), 0);
    EXPECT_EQ(TakeHostCalls(), (std::vector<std::string>{"activate B", "activate A", "resolution A 1280x720"}));

    int relativeX = 7, relativeY = 7;
    EXPECT_EQ(OxlenDisplayManager_RelativeMouseAt(10, 20, &relativeX, &relativeY), 0);
    EXPECT_EQ(relativeX, 0);
    EXPECT_EQ(relativeY, 0);
    EXPECT_TRUE(OxlenDisplayManager_Initialize());
    EXPECT_EQ(OxlenDisplayManager_SetDisplayParam(ScreenTestDisplay('A'), 1, 2, 3, 4), 0);
    EXPECT_EQ(OxlenDisplayManager_RequiresBlitToBackbuffer(ScreenTestDisplay('A')), 0);
    EXPECT_EQ(OxlenDisplayManager_RequiresSRGBBlitToBackbuffer(ScreenTestDisplay('A')), 0);
}

TEST_F(DisplayListCacheTest, ABadListIsRefusedAndChangesNothing)
{
    ReportDisplays("AB");
    iphone::DeliverPlatformEvents();
    g_ScriptDisplayEvents.clear();
    LogCapture log;
    log.Expect(LogType_Error, "a list of 2 displays at (nil) is not a display list");
    log.Expect(LogType_Error, "a list of -1 displays at ");
    OxlenUpdateDisplayListCache(nullptr, 2);
    void* displays[] = {ScreenTestDisplay('C')};
    OxlenUpdateDisplayListCache(displays, -1);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(CachedSlots(), "AB");
    EXPECT_EQ(GetReportedDisplayCount(), 2u);
    iphone::DeliverPlatformEvents();
    EXPECT_TRUE(g_ScriptDisplayEvents.empty()) << "a refused list raises no event";
}
} // namespace
