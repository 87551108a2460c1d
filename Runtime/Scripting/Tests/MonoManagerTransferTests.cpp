#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class MonoManagerTransferTest : public ScriptingManagerTest
{
protected:
    std::vector<int32_t> ListedIDs() const
    {
        std::vector<int32_t> ids;
        for (const PPtr<MonoScript>& script : manager->GetMonoScriptManager().GetRuntimeScripts())
            ids.push_back(script.GetInstanceID());
        return ids;
    }
};

Hash128 TransferHash(uint8_t seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(seed + i);
    return Hash128(bytes, sizeof(bytes));
}

// A script reference as the streamed writer writes it outside a file: the instance id, a zero path
// id.
StreamBytes& AppendScriptReference(StreamBytes& bytes, int32_t instanceID)
{
    return bytes.Int32(uint32_t(instanceID)).Int64(0);
}

TEST_F(MonoManagerTransferTest, TheStreamIsTheThreeCountedContainers)
{
    MonoScript* first = Make<MonoScript>();
    MonoScript* second = Make<MonoScript>();
    manager->GetScriptHashes().push_unsorted(TransferHash(1), TransferHash(2));
    manager->GetTypeHashes().push_unsorted(TypeOf<Transform>(), TransferHash(3));
    MonoScriptManager& registry = manager->GetMonoScriptManager();
    registry.RegisterRuntimeScript(*first);
    registry.RegisterRuntimeScript(*second);
    const int32_t low = std::min(first->GetInstanceID(), second->GetInstanceID());
    const int32_t high = std::max(first->GetInstanceID(), second->GetInstanceID());

    StreamBytes expected;
    expected.Int32(1).Raw(TransferHash(1).bytes, 16).Raw(TransferHash(2).bytes, 16);
    expected.Int32(1).Int32(uint32_t(TypeOf<Transform>()->persistentTypeID)).Raw(TransferHash(3).bytes, 16);
    AppendScriptReference(AppendScriptReference(expected.Int32(2), low), high);
    EXPECT_EQ(WriteObject(*manager), expected.Take());
}

TEST_F(MonoManagerTransferTest, ReadingKeepsUnknownClassIdsAndFindsTypesWhateverTheStoredOrder)
{
    const int32_t transform = TypeOf<Transform>()->persistentTypeID;
    const int32_t gameObject = TypeOf<GameObject>()->persistentTypeID;
    const std::vector<int32_t> orders[] = {
        {transform, gameObject, 987654, -1},
        {-1, 987654, gameObject, transform},
        {gameObject, -1, transform, 987654},
    };
    for (const std::vector<int32_t>& order : orders)
    {
        StreamBytes stream;
        stream.Int32(0).Int32(uint32_t(order.size()));
        for (int32_t id : order)
            stream.Int32(uint32_t(id)).Raw(TransferHash(uint8_t(id & 0x7F)).bytes, 16);
        stream.Int32(0);
        MonoManager* read = Make<MonoManager>();
        EXPECT_FALSE(ReadObject(*read, stream.Take()).outOfBounds);
        EXPECT_EQ(read->GetHashOfType(TypeOf<Transform>()), TransferHash(uint8_t(transform & 0x7F)));
        EXPECT_EQ(read->GetHashOfType(TypeOf<GameObject>()), TransferHash(uint8_t(gameObject & 0x7F)));
        EXPECT_EQ(read->GetHashOfType(Oxlen::Type::GetDeserializationStubForPersistentTypeID(987654)),
                  TransferHash(uint8_t(987654 & 0x7F)))
            << "an id no class has keeps its hash under the stub type";
        EXPECT_EQ(read->GetHashOfType(nullptr), TransferHash(0x7F)) << "-1 is no type";
        EXPECT_EQ(read->GetTypeHashes().size(), 4u);
    }
}

TEST_F(MonoManagerTransferTest, ReadScriptsAreListedInInstanceIDOrder)
{
    StreamBytes stream;
    stream.Int32(0).Int32(0).Int32(3);
    for (int32_t id : {40, -6, 40})
        AppendScriptReference(stream, id);
    EXPECT_FALSE(ReadObject(*manager, stream.Take()).outOfBounds);
    EXPECT_EQ(ListedIDs(), (std::vector<int32_t>{-6, 40}));
}

// Counts that claim more elements than the bytes after them can hold, in each container.
TEST_F(MonoManagerTransferTest, ContainerCountsBeyondTheRemainingBytesAreRefused)
{
    const Hash128 kept = TransferHash(5);
    const struct
    {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"script hashes", StreamBytes().Int32(0x7FFFFFFF).Raw(kept.bytes, 16).Take()},
        {"negative script hashes", StreamBytes().Int32(0xFFFFFFFF).Int32(0).Int32(0).Take()},
        {"type hashes", StreamBytes().Int32(0).Int32(0x10000000).Int32(4).Take()},
        {"type hashes just beyond", StreamBytes().Int32(0).Int32(9).Int32(4).Int32(0).Take()},
        {"scripts", StreamBytes().Int32(0).Int32(0).Int32(0x7FFFFFF0).Int32(1).Take()},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        MonoManager* read = Make<MonoManager>();
        EXPECT_TRUE(ReadObject(*read, test.stream).outOfBounds);
        EXPECT_LE(read->GetScriptHashes().size() + read->GetTypeHashes().size() +
                      read->GetMonoScriptManager().GetRuntimeScripts().size(),
                  test.stream.size())
            << "nothing is sized by the count";
    }
}

// The manager's stored tree without some of its fields, for the tolerant reader.
StoredTree ManagerTreeWith(bool scriptHashes, bool scripts)
{
    StoredTree stored;
    stored.Node(0, "MonoManager", "Base", -1, 0, 3);
    if (scriptHashes)
    {
        stored.Node(1, "map", "m_ScriptHashes", -1).Array(2).Node(3, "pair", "data", 32);
        for (const char* side : {"first", "second"})
        {
            stored.Node(4, "Hash128", side, 16);
            for (int i = 0; i < 16; ++i)
                stored.Node(5, "UInt8", ("bytes[" + std::to_string(i) + "]").c_str(), 1);
        }
    }
    if (scripts)
        stored.Node(1, "set", "m_Scripts", -1).Array(2).Reference(3, "MonoScript", "data");
    return stored;
}

TEST_F(MonoManagerTransferTest, TheTolerantReaderLeavesMissingFieldsAsTheyWere)
{
    // Without hashes: a fresh manager has none to give.
    MonoManager* fresh = Make<MonoManager>();
    const Bytes scriptsOnly = AppendScriptReference(StreamBytes().Int32(1), 12).Take();
    SafeRead(ManagerTreeWith(false, true), scriptsOnly,
             [&](SafeBinaryRead& transfer) { fresh->VirtualRedirectTransfer(transfer); });
    EXPECT_EQ(fresh->GetHashOfScript(TransferHash(1)), Hash128());
    EXPECT_TRUE(fresh->GetScriptHashes().empty());
    EXPECT_EQ(fresh->GetMonoScriptManager().GetRuntimeScripts().size(), 1u);

    // A manager with hashes and scripts keeps the ones whose fields are missing.
    manager->GetScriptHashes().push_unsorted(TransferHash(1), TransferHash(2));
    manager->GetTypeHashes().push_unsorted(TypeOf<Transform>(), TransferHash(3));
    MonoScript* script = Make<MonoScript>();
    manager->GetMonoScriptManager().RegisterRuntimeScript(*script);
    const Bytes hashesOnly =
        StreamBytes().Int32(1).Raw(TransferHash(7).bytes, 16).Raw(TransferHash(8).bytes, 16).Take();
    const SafeReadResult result =
        SafeRead(ManagerTreeWith(true, false), hashesOnly,
                 [&](SafeBinaryRead& transfer) { manager->VirtualRedirectTransfer(transfer); });
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(manager->GetHashOfScript(TransferHash(7)), TransferHash(8));
    EXPECT_EQ(manager->GetHashOfScript(TransferHash(1)), Hash128()) << "the stored table replaced the old one";
    EXPECT_EQ(manager->GetHashOfType(TypeOf<Transform>()), TransferHash(3));
    EXPECT_EQ(ListedIDs(), std::vector<int32_t>{script->GetInstanceID()});
}

// Records every reference visited and moves each id by 1000.
class ShiftingIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> visited;
};

TEST_F(MonoManagerTransferTest, RemappingVisitsOnlyTheScripts)
{
    manager->GetScriptHashes().push_unsorted(TransferHash(1), TransferHash(2));
    manager->GetTypeHashes().push_unsorted(TypeOf<Transform>(), TransferHash(3));
    manager->GetMonoScriptManager().GetRuntimeScripts().push_unsorted(PPtr<MonoScript>(-20));
    manager->GetMonoScriptManager().GetRuntimeScripts().push_unsorted(PPtr<MonoScript>(-10));
    manager->GetMonoScriptManager().GetRuntimeScripts().sort_clear_duplicates();
    ShiftingIDs functor;
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
    transfer.SetGenerateIDFunctor(&functor);
    manager->VirtualRedirectTransfer(transfer);
    EXPECT_EQ(functor.visited, (std::vector<int32_t>{-20, -10}));
    EXPECT_EQ(ListedIDs(), (std::vector<int32_t>{980, 990}));
    EXPECT_EQ(manager->GetHashOfType(TypeOf<Transform>()), TransferHash(3));
}

TEST_F(MonoManagerTransferTest, TheTypeTreeListsTheScriptsAsASetOfReferences)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, manager, int(sizeof(MonoManager)));
    manager->VirtualRedirectTransfer(transfer);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode()->m_Version, 3);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name().c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_ScriptHashes", "m_RuntimeClassHashes", "m_Scripts"}));

    const TypeTreeIterator scripts = root.FindChild("m_Scripts");
    EXPECT_EQ(std::string(scripts.Type().c_str()), "set");
    const TypeTreeIterator array = scripts.Children();
    EXPECT_EQ(std::string(array.Name().c_str()), "Array");
    const TypeTreeIterator element = array.FindChild("data");
    EXPECT_EQ(std::string(element.Type().c_str()), "PPtr<MonoScript>");
    const TypeTreeIterator pair = root.FindChild("m_ScriptHashes").Children().FindChild("data");
    EXPECT_EQ(std::string(pair.FindChild("first").Type().c_str()), "Hash128");
    EXPECT_EQ(std::string(pair.FindChild("second").Type().c_str()), "Hash128");
}
} // namespace
