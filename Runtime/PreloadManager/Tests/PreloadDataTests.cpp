#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/SortPreloadObjects.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"

namespace
{
std::string EmptyGameObjectText(int pathID)
{
    return "object " + std::to_string(pathID) +
           " GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"\"\n  m_Tag: 0\n  m_IsActive: true\n";
}

std::string ScriptText(int pathID)
{
    return "object " + std::to_string(pathID) +
           " MonoScript\n  m_Name: \"S\"\n  m_ExecutionOrder: 0\n"
           "  m_PropertiesHash: 00000000000000000000000000000000\n  m_ClassName: \"S\"\n"
           "  m_Namespace: \"\"\n  m_AssemblyName: \"Game.dll\"\n";
}

class PreloadDataTest : public PersistentManagerTest
{
protected:
    static int32_t IDOf(const std::string& path, long long fileID)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path.c_str(), fileID);
    }
    static std::vector<int32_t> Sorted(std::vector<int32_t> ids, bool scriptsOnly)
    {
        dynamic_array<int32_t> list(kMemTempAlloc);
        for (const int32_t id : ids)
            list.push_back(id);
        SortPreloadObjects(list, scriptsOnly);
        return std::vector<int32_t>(list.begin(), list.end());
    }
};

TEST_F(PreloadDataTest, TheStoredListsReadBackInOrder)
{
    const std::string path =
        WriteDataFile("preload.assets", "external \"shared.assets\"\n"
                                        "object 1 PreloadData\n  m_Name: \"\"\n"
                                        "  m_Assets: [{file: 1, id: 2}, {file: 0, id: 0}, {file: 1, id: 1}]\n"
                                        "  m_Dependencies: [\"base\", \"textures\"]\n"
                                        "  m_ExplicitDataLayout: true\n");
    PreloadData* preload = dynamic_cast<PreloadData*>(InstanceIDToObject(IDOf(path, 1)));
    ASSERT_NE(preload, nullptr);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(7);
    preload->GetInstanceIDArray(ids);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], 7) << "appended to what the list held";
    EXPECT_EQ(ids[1], IDOf("shared.assets", 2));
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], IDOf("shared.assets", 1));
    ASSERT_EQ(preload->m_Dependencies.size(), 2u);
    EXPECT_STREQ(preload->m_Dependencies[0].c_str(), "base");
    EXPECT_STREQ(preload->m_Dependencies[1].c_str(), "textures");
    EXPECT_TRUE(preload->m_ExplicitDataLayout);
}

TEST_F(PreloadDataTest, PreloadListsSortScriptsFirstThenByFileAndPlaceInIt)
{
    // main.assets is known first, so its file index is the lower one.
    const int32_t main = IDOf("main.assets", 2);
    const std::string path = WriteDataFile("objects.assets", EmptyGameObjectText(1) + ScriptText(2) + ScriptText(3) +
                                                                 EmptyGameObjectText(5));
    const int32_t object1 = IDOf(path, 1);
    const int32_t script2 = IDOf(path, 2);
    const int32_t script3 = IDOf(path, 3);
    const int32_t object5 = IDOf(path, 5);
    EXPECT_EQ(Sorted({object5, main, script3, object1, script2}, false),
              (std::vector<int32_t>{script2, script3, main, object1, object5}));
    EXPECT_EQ(Sorted({object5, script3, object1, script2}, true), (std::vector<int32_t>{script2, script3}));
    EXPECT_EQ(Sorted({object5, object1, main}, true), std::vector<int32_t>{}) << "no scripts: nothing is left";
    EXPECT_EQ(Sorted({}, false), std::vector<int32_t>{});
}
} // namespace
