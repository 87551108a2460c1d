#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

// Stands in for the reading of a stored manager: sets the sorting layers and the default index.
struct TagManagerTestAccess
{
    static void SetSortingLayers(TagManager& manager, std::initializer_list<std::pair<const char*, uint32_t>> layers,
                                 int32_t defaultIndex)
    {
        manager.m_SortingLayers.clear_dealloc();
        for (const auto& [name, uniqueID] : layers)
            manager.m_SortingLayers.push_back(SortingLayerEntry{core::string(name), uniqueID});
        manager.m_DefaultSortingLayerIndex = defaultIndex;
    }
};

namespace
{
class TagManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        tags = Make<TagManager>();
    }

    std::string Tag(unsigned number) const { return tags->TagToString(number).c_str(); }
    std::string Layer(unsigned index) const { return tags->LayerToString(index).c_str(); }
    std::vector<int> SortingLayerIDs() const
    {
        const dynamic_array<int> ids = tags->GetSortingLayerIDs();
        return std::vector<int>(ids.begin(), ids.end());
    }

    TagManager* tags = nullptr;
};

TEST_F(TagManagerTest, ANewManagerHasTheBuiltInTagsLayersAndSortingLayer)
{
    const std::vector<std::pair<unsigned, std::string>> builtinTags = {
        {0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},        {3, "EditorOnly"},
        {5, "MainCamera"}, {6, "Player"},  {7, "GameController"}};
    std::vector<std::pair<unsigned, std::string>> listed;
    for (const auto& [number, name] : tags->GetTags())
        listed.emplace_back(number, name.c_str());
    EXPECT_EQ(listed, builtinTags);
    for (const auto& [number, name] : builtinTags)
    {
        EXPECT_EQ(tags->StringToTag(core::string(name.c_str())), number);
        EXPECT_EQ(Tag(tags->StringToTag(core::string(name.c_str()))), name);
    }
    EXPECT_EQ(tags->StringToTag(core::string()), TagManager::kNoTagOrLayer);
    EXPECT_EQ(Tag(TagManager::kNoTagOrLayer), "");

    const std::vector<std::string> layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", ""};
    for (unsigned layer = 0; layer < layers.size(); ++layer)
        EXPECT_EQ(Layer(layer), layers[layer]) << layer;
    EXPECT_EQ(Layer(31), "");
    EXPECT_EQ(tags->StringToLayer(core::string("Water")), 4u);
    EXPECT_EQ(tags->StringToLayer(core::string("Lava")), TagManager::kNoTagOrLayer);
    EXPECT_EQ(SortingLayerIDs(), std::vector<int>{0});
}

TEST_F(TagManagerTest, ARepeatedNameOrNumberKeepsTheFirstMapping)
{
    LogCapture log;
    tags->RegisterTag(20000, core::string("Player"));
    tags->RegisterTag(5, core::string("Boss"));
    tags->RegisterLayer(8, core::string("Water"));
    tags->RegisterLayer(4, core::string("Sea"));
    tags->RegisterTag(20001, core::string());
    tags->RegisterTag(20002, core::string());
    EXPECT_EQ(log.Texts(LogType_Log).size(), 4u);
    EXPECT_TRUE(log.Contains(LogType_Log, "Default GameObject Tag: Player already registered"));
    EXPECT_TRUE(log.Contains(LogType_Log, "Default GameObject Tag for name: Boss already registered"));
    EXPECT_TRUE(log.Contains(LogType_Log, "Default GameObject BitMask: Water already registered"));
    EXPECT_TRUE(log.Contains(LogType_Log, "Default GameObject BitMask for name: Sea already registered"));

    EXPECT_EQ(tags->StringToTag(core::string("Player")), 6u);
    EXPECT_EQ(Tag(20000), "Player");
    EXPECT_EQ(Tag(5), "MainCamera");
    EXPECT_EQ(tags->StringToTag(core::string("Boss")), 5u);
    EXPECT_EQ(tags->StringToLayer(core::string("Water")), 4u);
    EXPECT_EQ(Layer(8), "Water");
    EXPECT_EQ(Layer(4), "Water");
    EXPECT_EQ(tags->GetTags().size(), 8u) << "project tags with a name are listed";
}

TEST_F(TagManagerTest, ALayerIndexOf32OrMoreIsOutOfBounds)
{
    LogCapture log;
    log.Expect(LogType_Error, "Layer index out of bounds");
    EXPECT_EQ(Layer(32), "");
    tags->RegisterLayer(32, core::string("Beyond"));
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(tags->StringToLayer(core::string("Beyond")), TagManager::kNoTagOrLayer);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    TagManagerTestAccess::SetSortingLayers(*tags, {{"Back", 7}, {"Default", 0}, {"Front", 9}}, 1);
    EXPECT_EQ(SortingLayerIDs(), (std::vector<int>{7, 0, 9}));

    struct NameCase
    {
        const char* query;
        int uniqueID;
        int value;
    };
    for (const NameCase& row : {NameCase{"Back", 7, -1}, NameCase{"Default", 0, 0}, NameCase{"Front", 9, 1},
                                NameCase{"", 0, 0}, NameCase{"Middle", 0, 0}})
    {
        EXPECT_EQ(tags->GetSortingLayerUniqueIDFromName(core::string(row.query)), row.uniqueID) << row.query;
        EXPECT_EQ(tags->GetSortingLayerValueFromName(core::string(row.query)), row.value) << row.query;
    }

    struct ValueCase
    {
        int value;
        const char* name;
        int uniqueID;
    };
    for (const ValueCase& row : {ValueCase{-1, "Back", 7}, ValueCase{0, "Default", 0}, ValueCase{1, "Front", 9},
                                 ValueCase{2, "<unknown layer>", 0}, ValueCase{-2, "<unknown layer>", 0}})
    {
        EXPECT_STREQ(tags->GetSortingLayerNameFromValue(row.value).c_str(), row.name) << row.value;
        EXPECT_EQ(tags->GetSortingLayerUniqueIDFromValue(row.value), row.uniqueID) << row.value;
    }

    struct IDCase
    {
        int uniqueID;
        const char* name;
        int value;
        bool valid;
    };
    for (const IDCase& row : {IDCase{7, "Back", -1, true}, IDCase{0, "Default", 0, true}, IDCase{9, "Front", 1, true},
                              IDCase{8, "<unknown layer>", 0, false}})
    {
        EXPECT_STREQ(tags->GetSortingLayerNameFromUniqueID(row.uniqueID).c_str(), row.name) << row.uniqueID;
        EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(row.uniqueID), row.value) << row.uniqueID;
        EXPECT_EQ(tags->IsSortingLayerUniqueIDValid(row.uniqueID), row.valid) << row.uniqueID;
    }
}

TEST_F(TagManagerTest, SortingLayersWithoutDefaultGetItInFront)
{
    TagManagerTestAccess::SetSortingLayers(*tags, {{"Back", 7}, {"Front", 9}}, 5);
    tags->AddDefaultLayerIfNeeded();
    EXPECT_EQ(SortingLayerIDs(), (std::vector<int>{0, 7, 9}));
    EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(0), 0);
    EXPECT_EQ(tags->GetSortingLayerValueFromName(core::string("Back")), 1);
    tags->AddDefaultLayerIfNeeded();
    EXPECT_EQ(SortingLayerIDs(), (std::vector<int>{0, 7, 9})) << "a second call adds nothing";
}

TEST_F(TagManagerTest, ResetRestoresTheBuiltInState)
{
    tags->RegisterTag(20000, core::string("Enemy"));
    tags->RegisterLayer(8, core::string("Terrain"));
    TagManagerTestAccess::SetSortingLayers(*tags, {{"Back", 7}, {"Default", 0}}, 1);
    tags->Reset();
    EXPECT_EQ(tags->GetTags().size(), 7u);
    EXPECT_EQ(tags->StringToTag(core::string("Enemy")), TagManager::kNoTagOrLayer);
    EXPECT_EQ(Layer(8), "");
    EXPECT_EQ(tags->StringToLayer(core::string("Terrain")), TagManager::kNoTagOrLayer);
    EXPECT_EQ(SortingLayerIDs(), std::vector<int>{0});
}
} // namespace
