// The type-tree-driven reader over trees and bytes written out by hand: fields found by name in any
// order or under older names, scalars converted through the table, both byte orders, containers,
// and the refusal of counts and reads the object's bytes cannot hold.
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Testing/EngineText.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class SafeBinaryReadTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        SafeBinaryRead::InitializeStdConverters();
    }
};

// Runs `body` inside the stored root "Base" of type "Record".
template <class Body>
void InRecord(SafeBinaryRead& transfer, Body&& body)
{
    ASSERT_EQ(transfer.BeginTransfer("Base", "Record", nullptr, true), 1);
    body();
    transfer.EndTransfer();
}

const std::string kCorruptedLine = std::string(kMemoryStreamCorrupted) + "\n";

TEST_F(SafeBinaryReadTest, ScalarsStoredUnderAnotherTypeAreConvertedInEitherByteOrder)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1)
        .Node(1, "SInt16", "widened", 2)
        .Node(1, "UInt64", "flag", 8)
        .Node(1, "UInt16", "narrowed", 2)
        .Node(1, "int", "signExtended", 4)
        .Node(1, "UInt8", "zeroExtended", 1)
        .Node(1, "float", "precise", 4)
        .Node(1, "double", "rounded", 8)
        .Node(1, "int", "fromInt", 4)
        .Node(1, "SInt64", "unconvertible", 8)
        .Node(1, "bool", "fromBool", 1);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        GoldenBytes bytes(bigEndian);
        bytes.U16(uint16_t(-2)).U64(0x100000000ull).U16(0x1FF).U32(uint32_t(-1)).U8(200);
        bytes.U32(std::bit_cast<uint32_t>(1.5f)).U64(std::bit_cast<uint64_t>(0.1)).U32(16777217).U64(5).U8(2);

        int32_t widened = 0;
        bool flag = false;
        int8_t narrowed = 0;
        uint64_t signExtended = 0;
        int64_t zeroExtended = 0;
        double precise = 0;
        float rounded = 0;
        float fromInt = 0;
        int32_t unconvertible = 7;
        int32_t fromBool = 0;
        const SafeReadResult result = SafeRead(
            stored, bytes.Bytes(),
            [&](SafeBinaryRead& transfer)
            {
                InRecord(transfer,
                         [&]
                         {
                             transfer.Transfer(widened, "widened");
                             transfer.Transfer(flag, "flag");
                             transfer.Transfer(narrowed, "narrowed");
                             transfer.Transfer(signExtended, "signExtended");
                             transfer.Transfer(zeroExtended, "zeroExtended");
                             transfer.Transfer(precise, "precise");
                             transfer.Transfer(rounded, "rounded");
                             transfer.Transfer(fromInt, "fromInt");
                             transfer.Transfer(unconvertible, "unconvertible");
                             transfer.Transfer(fromBool, "fromBool");
                         });
            },
            bigEndian ? kTransferSwapBytes : kNoTransferInstructionFlags);
        EXPECT_FALSE(result.outOfBounds);
        EXPECT_EQ(widened, -2);
        EXPECT_TRUE(flag);
        EXPECT_EQ(narrowed, -1);
        EXPECT_EQ(signExtended, UINT64_MAX);
        EXPECT_EQ(zeroExtended, 200);
        EXPECT_EQ(precise, 1.5);
        EXPECT_EQ(rounded, 0.1f);
        EXPECT_EQ(fromInt, 16777216.0f);
        EXPECT_EQ(unconvertible, 7);
        EXPECT_EQ(fromBool, 1);
    }
}

TEST_F(SafeBinaryReadTest, IntegersNameTypesByTheirPersistentIdAndAllOnesNamesNone)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1)
        .Node(1, "int", "minusOne", 4)
        .Node(1, "UInt16", "allOnes", 2)
        .Node(1, "int", "heir", 4)
        .Node(1, "SInt16", "unknown", 2);
    const Bytes bytes = StreamBytes().Int32(uint32_t(-1)).Int16(0xFFFF).Int32(91010).Int16(777).Take();
    std::vector<const Oxlen::Type*> types;
    SafeRead(stored, bytes,
             [&](SafeBinaryRead& transfer)
             {
                 InRecord(transfer,
                          [&]
                          {
                              for (const char* name : {"minusOne", "allOnes", "heir", "unknown"})
                              {
                                  SafeBinaryRead::ConversionFunction* converter = nullptr;
                                  ASSERT_EQ(transfer.BeginTransfer(name, "Type*", &converter, false), -1);
                                  ASSERT_NE(converter, nullptr);
                                  const Oxlen::Type* type = TypeOf<Object>();
                                  EXPECT_TRUE(converter(&type, transfer));
                                  types.push_back(type);
                                  transfer.EndTransfer();
                              }
                          });
             });
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], nullptr);
    EXPECT_EQ(types[1], nullptr);
    EXPECT_EQ(types[2], TypeOf<SerializeTestHeir>());
    // An id no class has gets the registry's stub.
    ASSERT_NE(types[3], nullptr);
    EXPECT_EQ(types[3]->persistentTypeID, 777);
}

TEST_F(SafeBinaryReadTest, FieldsAreFoundInAnyOrderPastWhatIsNotAskedFor)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1).Node(1, "int", "first", 4).Vector(1, "names");
    stored.String(3, "data").String(1, "skipped").Node(1, "int", "last", 4);
    StreamBytes bytes;
    bytes.Int32(1).Int32(2).Int32(2).Text("ab").Zeros(2).Int32(3).Text("cde").Zeros(1);
    bytes.Int32(3).Text("xyz").Zeros(1).Int32(2);

    int32_t first = 0;
    int32_t last = 0;
    int32_t absent = 9;
    dynamic_array<core::string> names(kMemTempAlloc);
    std::vector<bool> didRead;
    SafeRead(stored, bytes.Take(),
             [&](SafeBinaryRead& transfer)
             {
                 InRecord(transfer,
                          [&]
                          {
                              transfer.Transfer(last, "last");
                              didRead.push_back(transfer.DidReadLastProperty());
                              transfer.Transfer(absent, "absent");
                              didRead.push_back(transfer.DidReadLastProperty());
                              transfer.Transfer(names, "names");
                              transfer.Transfer(first, "first");
                              didRead.push_back(transfer.DidReadLastProperty());
                          });
             });
    EXPECT_EQ(last, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(absent, 9);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(Text(names[0]), "ab");
    EXPECT_EQ(Text(names[1]), "cde");
    EXPECT_EQ(didRead, (std::vector<bool>{true, false, true}));
}

TEST_F(SafeBinaryReadTest, AFieldStoredUnderAnOlderNameIsRead)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1).Node(1, "int", "m_Old", 4).Node(1, "int", "m_Former", 4);
    RegisterAllowNameConversion("Record", "m_Old", "m_New");
    AllowNameConversions own(false);
    own.Register("Record", "m_Former", "m_Current");
    int32_t renamed = 0;
    int32_t ownRenamed = 0;
    int32_t other = 0;
    SafeRead(
        stored, StreamBytes().Int32(5).Int32(6).Take(),
        [&](SafeBinaryRead& transfer)
        {
            InRecord(transfer,
                     [&]
                     {
                         transfer.Transfer(renamed, "m_New");
                         transfer.Transfer(ownRenamed, "m_Current");
                         // An older name counts only for the field it was registered for.
                         transfer.Transfer(other, "m_Other");
                     });
        },
        kNoTransferInstructionFlags, [&](SafeBinaryRead& transfer) { transfer.SetAllowNameConversions(&own); });
    EXPECT_EQ(renamed, 5);
    EXPECT_EQ(ownRenamed, 6);
    EXPECT_EQ(other, 0);
}

TEST_F(SafeBinaryReadTest, ContainersTakeTheStoredCountsAndConvertTheirElements)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1);
    stored.Vector(1, "shorts", kMetaAlignAfter).Node(3, "SInt16", "data", 2);
    stored.Vector(1, "floats").Node(3, "float", "data", 4);
    // No "size": the container keeps its count.
    stored.Node(1, "vector", "sizeless", -1).Node(2, "Array", "Array", -1).Flags(TypeTreeNode::kFlagIsArray);
    stored.Node(3, "int", "data", 4);
    stored.Node(1, "map", "table", -1)
        .Array(2)
        .Node(3, "pair", "data", -1)
        .Node(4, "int", "first", 4)
        .String(4, "second");
    stored.Node(1, "staticvector", "slots", -1).Array(2).Node(3, "int", "data", 4);
    StreamBytes bytes;
    bytes.Int32(3).Int16(1).Int16(uint16_t(-2)).Int16(3).Zeros(2);
    bytes.Int32(2).Float(1.5f).Float(2.5f);
    bytes.Int32(8);
    bytes.Int32(2).Int32(4).Int32(1).Text("d").Zeros(3).Int32(4).Int32(1).Text("x").Zeros(3);
    bytes.Int32(3).Int32(10).Int32(11).Int32(12);

    dynamic_array<int32_t> shorts(kMemTempAlloc);
    dynamic_array<int32_t> floats(kMemTempAlloc);
    floats.push_back(9);
    dynamic_array<int32_t> sizeless(kMemTempAlloc);
    sizeless.resize_initialized(2, 0);
    std::multimap<int32_t, core::string> table{{1, core::string("stale")}};
    int32_t slots[2] = {-1, -1};
    int32_t guard = -1;
    StaticArrayTransfer<int32_t, 2> view(slots);
    SafeRead(stored, bytes.Take(),
             [&](SafeBinaryRead& transfer)
             {
                 InRecord(transfer,
                          [&]
                          {
                              transfer.Transfer(shorts, "shorts");
                              transfer.Transfer(floats, "floats");
                              transfer.Transfer(sizeless, "sizeless");
                              transfer.Transfer(table, "table");
                              transfer.Transfer(view, "slots");
                          });
             });
    EXPECT_EQ(std::vector<int32_t>(shorts.begin(), shorts.end()), (std::vector<int32_t>{1, -2, 3}));
    // Elements that cannot be read as the running type keep their value; new ones are zero.
    EXPECT_EQ(std::vector<int32_t>(floats.begin(), floats.end()), (std::vector<int32_t>{9, 0}));
    ASSERT_EQ(sizeless.size(), 2u);
    EXPECT_EQ(sizeless[0], 8);
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const auto& [key, value] : table)
        entries.push_back({key, Text(value)});
    EXPECT_EQ(entries, (std::vector<std::pair<int32_t, std::string>>{{4, "d"}, {4, "x"}}));
    EXPECT_EQ(view.size(), 2u);
    EXPECT_EQ(slots[0], 10);
    EXPECT_EQ(slots[1], 11);
    EXPECT_EQ(guard, -1);
}

TEST_F(SafeBinaryReadTest, AStreamingInfoOfVersionOneHasAThirtyTwoBitOffset)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        StoredTree stored;
        stored.Node(0, "Record", "Base", -1).Node(1, "StreamingInfo", "info", -1, kMetaChildAligned, version);
        if (version == 1)
            stored.Node(2, "unsigned int", "offset", 4);
        else
            stored.Node(2, "UInt64", "offset", 8);
        stored.Node(2, "unsigned int", "size", 4).String(2, "path");
        StreamBytes bytes;
        if (version == 1)
            bytes.Int32(7);
        else
            bytes.Int64(0x100000007ull);
        bytes.Int32(3).Int32(5).Text("a.res").Zeros(3);

        StreamingInfo info;
        SafeRead(
            stored, bytes.Take(),
            [&](SafeBinaryRead& transfer)
            {
                InRecord(
                    transfer, [&]
                    { transfer.TransferResourceImage(ActiveResourceImage(0), "info", info, nullptr, 0, 0, nullptr); });
            },
            kNoTransferInstructionFlags, [](SafeBinaryRead& transfer) { transfer.SetResourceFolder("Data"); });
        EXPECT_EQ(info.offset, version == 1 ? 7u : 0x100000007ull);
        EXPECT_EQ(info.size, 3u);
        EXPECT_EQ(Text(info.path), "Data/a.res");
    }
}

TEST_F(SafeBinaryReadTest, TypelessDataAndReferencesReadAsStored)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1)
        .Array(1, "TypelessData", "blob", kMetaAlignAfter)
        .Node(2, "UInt8", "data", 1)
        .Reference(1, "Object", "target")
        // Older trees store the path id in 32 bits.
        .Node(1, "PPtr<Object>", "old", 8)
        .Node(2, "int", "m_FileID", 4)
        .Node(2, "int", "m_PathID", 4);
    const Bytes bytes = StreamBytes().Int32(3).Text("abc").Zeros(1).Int32(42).Int64(0).Int32(43).Int32(0).Take();
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    PPtr<Object> target;
    PPtr<Object> old;
    const SafeReadResult result = SafeRead(stored, bytes,
                                           [&](SafeBinaryRead& transfer)
                                           {
                                               InRecord(transfer,
                                                        [&]
                                                        {
                                                            unsigned size = 0;
                                                            transfer.TransferTypeless(&size, "blob");
                                                            blob.resize_uninitialized(size);
                                                            transfer.TransferTypelessData(size, blob.data());
                                                            transfer.Transfer(target, "target");
                                                            transfer.Transfer(old, "old");
                                                        });
                                           });
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(std::string(blob.begin(), blob.end()), "abc");
    EXPECT_EQ(target.GetInstanceID(), 42);
    EXPECT_EQ(old.GetInstanceID(), 43);
}

struct DamagedSafeCountCase
{
    const char* name;
    uint32_t count;
};

// One field of a kind stored at the object's start, and how it is read.
struct DamagedSafeField
{
    std::function<void(StoredTree&)> store;
    std::function<void(SafeBinaryRead&)> read;
};

TEST_F(SafeBinaryReadTest, ACountTheObjectCannotHoldIsRefusedBeforeAnythingIsSized)
{
    // 0x40000001 four-byte elements wrap to 4 bytes in 32 bits, which would fit.
    const DamagedSafeCountCase cases[] = {{"negative", 0x80000000u}, {"huge", 0x7FFFFFFFu}, {"wrapping", 0x40000001u}};
    for (const DamagedSafeCountCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountedContainers counted;
        const DamagedSafeField fields[] = {
            {[](StoredTree& t) { t.Vector(1, "f").Node(3, "int", "data", 4); },
             [&](SafeBinaryRead& t) { t.Transfer(counted.numbers, "f"); }},
            {[](StoredTree& t) { t.String(1, "f"); }, [&](SafeBinaryRead& t) { t.Transfer(counted.text, "f"); }},
            {[](StoredTree& t) { t.Vector(1, "f").String(3, "data"); },
             [&](SafeBinaryRead& t) { t.Transfer(counted.texts, "f"); }},
            {[](StoredTree& t)
             {
                 t.Node(1, "map", "f", -1).Array(2).Node(3, "pair", "data", 8);
                 t.Node(4, "int", "first", 4).Node(4, "int", "second", 4);
             },
             [&](SafeBinaryRead& t) { t.Transfer(counted.map, "f"); }},
            {[](StoredTree& t) { t.Array(1, "TypelessData", "f").Node(2, "UInt8", "data", 1); },
             [&](SafeBinaryRead& t) { t.TransferTypeless(&counted.typeless, "f"); }},
        };
        for (const DamagedSafeField& field : fields)
        {
            StoredTree stored;
            stored.Node(0, "Record", "Base", -1);
            field.store(stored);
            LogCapture log;
            log.Expect(LogType_Error, "[Position out of bounds!]");
            const SafeReadResult result =
                SafeRead(stored, StreamBytes().Int32(c.count).Int32(1).Take(),
                         [&](SafeBinaryRead& transfer) { InRecord(transfer, [&] { field.read(transfer); }); });
            EXPECT_TRUE(result.outOfBounds);
            // One line per limit the count passes: the object's and the source's end.
            EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>(2, kCorruptedLine));
        }
        counted.ExpectEmptied();
    }
}

TEST_F(SafeBinaryReadTest, WalkingPastADamagedCountStopsAtTheObjectsEnd)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1);
    stored.Vector(1, "strings").String(3, "data");
    stored.Node(1, "int", "after", 4);
    int32_t after = 0;
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    const SafeReadResult result =
        SafeRead(stored, StreamBytes().Int32(0x7FFFFFFF).Int32(0).Int32(5).Take(),
                 [&](SafeBinaryRead& transfer) { InRecord(transfer, [&] { transfer.Transfer(after, "after"); }); });
    EXPECT_TRUE(result.outOfBounds);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>(2, kCorruptedLine));
}

TEST_F(SafeBinaryReadTest, AReadPastTheObjectLogsTheFileAsCorrupted)
{
    StoredTree stored;
    stored.Node(0, "Record", "Base", -1).Node(1, "int", "inside", 4).Node(1, "int", "outside", 4);
    int32_t inside = 0;
    int32_t outside = 9;
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    const SafeReadResult result = SafeRead(stored, StreamBytes().Int32(3).Take(),
                                           [&](SafeBinaryRead& transfer)
                                           {
                                               InRecord(transfer,
                                                        [&]
                                                        {
                                                            transfer.Transfer(inside, "inside");
                                                            transfer.Transfer(outside, "outside");
                                                        });
                                           });
    EXPECT_TRUE(result.outOfBounds);
    EXPECT_EQ(inside, 3);
    EXPECT_EQ(outside, 0);
    EXPECT_FALSE(log.Texts(LogType_Error).empty());
    for (const std::string& text : log.Texts(LogType_Error))
        EXPECT_EQ(text, kCorruptedLine);
}

TEST_F(SafeBinaryReadTest, ARootOfAnotherNameIsReportedAndReadAnyway)
{
    StoredTree stored;
    stored.Node(0, "Record", "Other", -1).Node(1, "int", "value", 4);
    int32_t value = 0;
    LogCapture log;
    log.Expect(LogType_Error, "SafeBinaryRead::BeginTransfer name mismatch");
    SafeRead(stored, StreamBytes().Int32(4).Take(),
             [&](SafeBinaryRead& transfer) { InRecord(transfer, [&] { transfer.Transfer(value, "value"); }); });
    EXPECT_EQ(
        log.Texts(LogType_Error),
        std::vector<std::string>{"SafeBinaryRead::BeginTransfer name mismatch, name='Base' oldBaseTypeName='Other'\n"});
    EXPECT_EQ(value, 4);
}
} // namespace
