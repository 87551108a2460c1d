// Objects whose data runs past their bytes: dropped however they are loaded, with nothing left
// pointing at them, read (and dropped) again when their id is dereferenced later; a reload that
// fails leaves the object as it was.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A parent game object with its transform and a plain component; a child game object whose
// transform lists the parent's; a game object with one component; a reader whose PPtr names the
// plain component.
// Path ids far from every other number of the file, so that their object records are found by them.
constexpr long long kFailedReadBase = 0x5EED000000000000LL;

long long FailedReadID(int n)
{
    return kFailedReadBase + n;
}

// Objects n = 1 to 8: a parent game object with its transform and a plain component; a child game
// object whose transform lists the parent's; a game object with one component; a reader whose PPtr
// names the plain component. "@n" stands for the path id of object n.
std::string FailedReadText()
{
    const char* text = "object @1 GameObject\n"
                       "  m_Component: [{component: {file: 0, id: @2}}, {component: {file: 0, id: @3}}]\n"
                       "  m_Layer: 0\n  m_Name: \"Parent\"\n  m_Tag: 0\n  m_IsActive: true\n"
                       "object @2 Transform\n  m_GameObject: {file: 0, id: @1}\n"
                       "  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 1, y: 2, z: 3}\n"
                       "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: [{file: 0, id: @5}]\n"
                       "  m_Father: {file: 0, id: 0}\n"
                       "object @3 Component\n  m_GameObject: {file: 0, id: @1}\n"
                       "object @4 GameObject\n  m_Component: [{component: {file: 0, id: @5}}]\n"
                       "  m_Layer: 0\n  m_Name: \"Child\"\n  m_Tag: 0\n  m_IsActive: true\n"
                       "object @5 Transform\n  m_GameObject: {file: 0, id: @4}\n"
                       "  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
                       "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: []\n"
                       "  m_Father: {file: 0, id: @2}\n"
                       "object @6 GameObject\n  m_Component: [{component: {file: 0, id: @7}}]\n"
                       "  m_Layer: 0\n  m_Name: \"Broken\"\n  m_Tag: 0\n  m_IsActive: true\n"
                       "object @7 Component\n  m_GameObject: {file: 0, id: @6}\n"
                       "object @8 PersistentTestReader\n  m_Target: {file: 0, id: @3}\n";
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '@')
            out += std::to_string(FailedReadID(*++c - '0'));
        else
            out += *c;
    }
    return out;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Gives the object `pathID` of a little-endian writer-built file of format 22 fewer bytes than its
// data needs: its object record (a 64-bit path id, a 64-bit start, a 32-bit size) is found by the
// path id and its size replaced.
void CutFailedReadObjectShort(const std::string& path, int64_t pathID, uint32_t size)
{
    std::string bytes = ReadWholeFile(path);
    char key[sizeof(pathID)];
    std::memcpy(key, &pathID, sizeof(pathID));
    // The records lie on 4-byte boundaries in the metadata, between the 48-byte header and the
    // objects' data, whose offset the header stores big-endian at byte 32.
    ASSERT_GE(bytes.size(), 48u);
    uint64_t dataOffset = 0;
    for (size_t i = 32; i < 40; ++i)
        dataOffset = dataOffset << 8 | uint8_t(bytes[i]);
    ASSERT_LE(dataOffset, bytes.size());
    size_t found = std::string::npos;
    for (size_t at = 48; at + 20 <= dataOffset; at += 4)
    {
        if (std::memcmp(bytes.data() + at, key, sizeof(key)) != 0)
            continue;
        ASSERT_EQ(found, std::string::npos) << "two records match " << pathID;
        found = at;
    }
    ASSERT_NE(found, std::string::npos) << "no record of " << pathID;
    std::memcpy(&bytes[found + 16], &size, sizeof(size));
    WriteRawFile(path, bytes);
}

enum class FailedReadLoad
{
    kAllAtOnce,
    kTimeSliced,
    kOnDemand,
};

class PersistentManagerFailedReadTest : public PersistentManagerTest
{
protected:
    // The file of FailedReadText() with the plain component 3 cut inside its game-object link, the
    // child transform 5 inside its rotation and the game object 6 inside its component list.
    std::string WriteFailingFile(const char* name)
    {
        const std::string path = WriteDataFile(name, FailedReadText());
        CutFailedReadObjectShort(path, FailedReadID(3), 4);
        CutFailedReadObjectShort(path, FailedReadID(5), 20);
        CutFailedReadObjectShort(path, FailedReadID(6), 8);
        return path;
    }

    // The instance id of object n.
    int32_t ID(const std::string& path, int n)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path.c_str(), FailedReadID(n));
    }

    static std::string DroppedMessage(int n, const std::string& path)
    {
        return "The object " + std::to_string(FailedReadID(n)) + " of '" + path +
               "' could not be read; it is not loaded.";
    }
};

TEST_F(PersistentManagerFailedReadTest, AFailedObjectIsDroppedAndNothingPointsAtIt)
{
    for (const FailedReadLoad load :
         {FailedReadLoad::kAllAtOnce, FailedReadLoad::kTimeSliced, FailedReadLoad::kOnDemand})
    {
        SCOPED_TRACE(int(load));
        const std::string path = WriteFailingFile(("failed" + std::to_string(int(load)) + ".assets").c_str());
        LogCapture log;
        for (const int fileID : {3, 5, 6})
            log.Expect(LogType_Error, DroppedMessage(fileID, path));
        log.Expect(LogType_Error, "is corrupted! Remove it and launch oxlen again!\n[Position out of bounds!]");
        switch (load)
        {
            case FailedReadLoad::kAllAtOnce:
                ASSERT_EQ(Manager().LoadFileCompletely(path.c_str()), 0);
                break;
            case FailedReadLoad::kTimeSliced:
            {
                LoadProgress progress(nullptr, 1.0f, 0.0f);
                ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path.c_str(), nullptr, nullptr, -1,
                                                               PersistentManager::kLoadFlagNone, progress,
                                                               PersistentManager::kLockFlagNone),
                          0);
                TimeSliceAwakeFromLoadQueue queue;
                Manager().ExtractTimeSliceAwakeFromLoadQueue(queue, PersistentManager::kLockFlagNone);
                while (!queue.IntegrateTimeSliced(1000))
                {
                }
                break;
            }
            case FailedReadLoad::kOnDemand:
                // The game objects pull in their components; the reader and the broken game object's
                // component are read on their own.
                for (const int fileID : {1, 4, 7, 8})
                    ASSERT_NE(InstanceIDToObject(ID(path, fileID)), nullptr) << fileID;
                break;
        }
        EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
        for (const int fileID : {3, 5, 6})
            EXPECT_EQ(Object::IDToPointer(ID(path, fileID)), nullptr) << fileID;

        GameObject* parent = static_cast<GameObject*>(Object::IDToPointer(ID(path, 1)));
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent->GetComponentCount(), 1);
        Transform* transform = parent->GetTransform();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetInstanceID(), ID(path, 2));
        EXPECT_EQ(transform->GetChildrenCount(), 0);
        EXPECT_EQ(transform->GetLocalPosition().z, 3.0f);
        GameObject* child = static_cast<GameObject*>(Object::IDToPointer(ID(path, 4)));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetComponentCount(), 0);
        Oxlen::Component* orphan = static_cast<Oxlen::Component*>(Object::IDToPointer(ID(path, 7)));
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->GetGameObjectPtr(), nullptr);
        // A PPtr keeps the id: following it reads the object again, which fails again.
        PersistentTestReader* reader = static_cast<PersistentTestReader*>(Object::IDToPointer(ID(path, 8)));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->m_Target.GetInstanceID(), ID(path, 3));
        log.Clear();
        EXPECT_EQ(static_cast<Object*>(reader->m_Target), nullptr);
        EXPECT_EQ(log.Texts(LogType_Error).back(), DroppedMessage(3, path) + "\n");
        EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
        EXPECT_EQ(InstanceIDToObject(ID(path, 3)), nullptr);
        EXPECT_EQ(log.Count(LogType_Error), 4u);
    }
}

TEST_F(PersistentManagerFailedReadTest, AReloadThatFailsLeavesTheObjectAsItWas)
{
    const std::string path = WriteDataFile("reload.assets", FailedReadText());
    GameObject* parent = static_cast<GameObject*>(InstanceIDToObject(ID(path, 1)));
    ASSERT_NE(parent, nullptr);
    parent->SetName("Changed");
    Manager().UnloadStream(path.c_str(), false);
    CutFailedReadObjectShort(path, FailedReadID(1), 8);

    LogCapture log;
    log.Expect(LogType_Error, "is corrupted! Remove it and launch oxlen again!\n[Position out of bounds!]");
    log.Expect(LogType_Error, "The object " + std::to_string(FailedReadID(1)) + " of '" + path +
                                  "' could not be read; it keeps its state from before the reload.");
    EXPECT_FALSE(Manager().ReloadFromDisk(*parent));
    EXPECT_STREQ(parent->GetName(), "Changed");
    ASSERT_EQ(parent->GetComponentCount(), 2);
    EXPECT_EQ(parent->GetTransform()->GetGameObjectPtr(), parent);
    EXPECT_EQ(parent->GetComponentPtrAtIndex(1)->GetGameObjectPtr(), parent);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}
} // namespace
