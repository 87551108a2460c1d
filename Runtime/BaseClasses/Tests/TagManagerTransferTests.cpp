// The streamed form of the tag manager: what it writes of its tags, layers and sorting layers, and
// what reading registers on top of the built-in state.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
// A string as the stream holds it.
StreamBytes& StreamedString(StreamBytes& bytes, const std::string& text)
{
    return bytes.Int32(uint32_t(text.size())).Text(text).Zeros((4 - text.size() % 4) % 4);
}

StreamBytes& StreamedStrings(StreamBytes& bytes, const std::vector<std::string>& texts)
{
    bytes.Int32(uint32_t(texts.size()));
    for (const std::string& text : texts)
        StreamedString(bytes, text);
    return bytes;
}

std::vector<std::string> LayerNames(std::initializer_list<std::pair<size_t, const char*>> named)
{
    std::vector<std::string> names(TagManager::kLayerCount);
    for (const auto& [index, name] : named)
        names[index] = name;
    return names;
}

Bytes TagManagerStream(const std::vector<std::string>& tags, const std::vector<std::string>& layers,
                       const std::vector<std::pair<std::string, uint32_t>>& sortingLayers)
{
    StreamBytes bytes;
    StreamedStrings(bytes, tags);
    StreamedStrings(bytes, layers);
    bytes.Int32(uint32_t(sortingLayers.size()));
    for (const auto& [name, uniqueID] : sortingLayers)
        StreamedString(bytes, name).Int32(uniqueID);
    return bytes.Take();
}

class TagManagerTransferTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        tags = Make<TagManager>();
    }

    TagManager* tags = nullptr;
};

TEST_F(TagManagerTransferTest, WritesProjectTagsUpTo30000TheLayerNamesAndTheSortingLayers)
{
    tags->RegisterTag(20000, core::string("Enemy"));
    tags->RegisterTag(20001, core::string(""));
    tags->RegisterTag(30000, core::string("Last"));
    tags->RegisterTag(30001, core::string("Beyond"));
    const std::vector<std::string> layers =
        LayerNames({{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}});
    EXPECT_EQ(WriteObject(*tags), TagManagerStream({"Enemy", "", "Last"}, layers, {{"Default", 0}}));
    // Writing a serialized file leaves out tags without a name.
    EXPECT_EQ(WriteObject(*tags, kTransferFileLocalIds), TagManagerStream({"Enemy", "Last"}, layers, {{"Default", 0}}));
}

TEST_F(TagManagerTransferTest, ReadingRegistersTheStoredTagsAndOnlyTheLayersThatAreNotBuiltIn)
{
    const Bytes stream = TagManagerStream({"Enemy", "Boss"},
                                          LayerNames({{0, "Zero"}, {2, "Renamed"}, {3, "Three"}, {6, "Six"}, {31, "Top"}}),
                                          {{"Back", 7}, {"Front", 9}});
    const ReadResult result = ReadObject(*tags, stream);
    EXPECT_EQ(result.end, stream.size());
    EXPECT_STREQ(tags->TagToString(20000).c_str(), "Enemy");
    EXPECT_EQ(tags->StringToTag(core::string("Boss")), 20001u);
    EXPECT_EQ(tags->StringToTag(core::string("Untagged")), 0u);
    const std::vector<std::pair<unsigned, std::string>> layers = {
        {0, "Default"}, {2, "Ignore Raycast"}, {3, "Three"}, {5, "UI"}, {6, "Six"}, {31, "Top"}, {7, ""}};
    for (const auto& [index, name] : layers)
        EXPECT_EQ(tags->LayerToString(index).c_str(), name) << index;
    // Sorting layers without the default one get it in front.
    const dynamic_array<int> ids = tags->GetSortingLayerIDs();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{0, 7, 9}));
    EXPECT_EQ(tags->GetSortingLayerValueFromUniqueID(7), 1);
}

TEST_F(TagManagerTransferTest, AShortLayerArrayRegistersWhatItHolds)
{
    ReadObject(*tags, TagManagerStream({}, {"a", "b", "c", "d"}, {{"Default", 0}}));
    EXPECT_STREQ(tags->LayerToString(3).c_str(), "d");
    EXPECT_STREQ(tags->LayerToString(1).c_str(), "TransparentFX");
    ReadObject(*tags, TagManagerStream({}, {"a"}, {{"Default", 0}}));
    EXPECT_STREQ(tags->LayerToString(3).c_str(), "");
}

TEST_F(TagManagerTransferTest, WhatIsWrittenReadsBackIntoAnotherManager)
{
    ReadObject(*tags, TagManagerStream({"Enemy"}, LayerNames({{9, "Water2"}}), {{"Back", 4}, {"Default", 0}}));
    TagManager* other = Make<TagManager>();
    ReadObject(*other, WriteObject(*tags));
    EXPECT_EQ(WriteObject(*other), WriteObject(*tags));
    EXPECT_EQ(other->GetSortingLayerValueFromUniqueID(4), -1);
    EXPECT_STREQ(other->LayerToString(9).c_str(), "Water2");
}
} // namespace
