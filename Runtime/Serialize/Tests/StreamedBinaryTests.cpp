// The stream encoding of the streamed writer, checked against bytes built by hand, read back by the
// streamed reader; and the reader's refusal of counts and sizes that the data cannot hold.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/ILSOIResolver.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
// A versioned structure: a flag, an aligned integer, a name and a list.
struct StreamedRecord
{
    bool flag = false;
    int32_t value = 0;
    core::string name;
    dynamic_array<int16_t> list{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(value, "value");
        transfer.Transfer(name, "name");
        transfer.Transfer(list, "list");
        transfer.Align();
    }
};

TEST(StreamedBinaryWrite, StringsAreALengthTheCharactersAndPaddingToFour)
{
    const struct
    {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"", StreamBytes().Int32(0).Take()},
        {"hello", StreamBytes().Int32(5).Text("hello").Zeros(3).Take()},
        {"four", StreamBytes().Int32(4).Text("four").Take()},
    };
    for (const auto& c : cases)
    {
        core::string text(c.text);
        EXPECT_EQ(WriteStream([&](auto& transfer) { transfer.Transfer(text, "text"); }), c.bytes) << c.text;
        core::string read("stale");
        ReadStream(c.bytes, [&](auto& transfer) { transfer.Transfer(read, "text"); });
        EXPECT_EQ(Text(read), c.text);
    }
}

TEST(StreamedBinaryWrite, AStructureIsItsFieldsInOrderWithoutVersionOrNames)
{
    StreamedRecord record;
    record.flag = true;
    record.value = -2;
    record.name = "ab";
    record.list.push_back(7);
    record.list.push_back(-1);
    record.list.push_back(3);
    const Bytes expected = StreamBytes()
                               .Int8(1)
                               .Zeros(3)
                               .Int32(uint32_t(-2))
                               .Int32(2)
                               .Text("ab")
                               .Zeros(2)
                               .Int32(3)
                               .Int16(7)
                               .Int16(0xFFFF)
                               .Int16(3)
                               .Zeros(2)
                               .Take();
    EXPECT_EQ(WriteStream([&](auto& transfer) { transfer.Transfer(record, "record"); }), expected);

    StreamedRecord read;
    const ReadResult result = ReadStream(expected, [&](auto& transfer) { transfer.Transfer(read, "record"); });
    EXPECT_EQ(result.end, expected.size());
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.value, -2);
    EXPECT_EQ(Text(read.name), "ab");
    EXPECT_EQ(std::vector<int16_t>(read.list.begin(), read.list.end()), (std::vector<int16_t>{7, -1, 3}));
}

TEST(StreamedBinaryRead, AnyByteButZeroIsATrueBool)
{
    for (uint8_t byte : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(0xFF)})
    {
        bool value = byte == 0;
        ReadStream(StreamBytes().Int8(byte).Take(), [&](auto& transfer) { transfer.Transfer(value, "value"); });
        EXPECT_EQ(value, byte != 0) << int(byte);
    }
}

TEST(StreamedBinaryWrite, MapsArePairsAndAMultimapKeepsEqualKeys)
{
    std::multimap<int32_t, core::string> map{{4, core::string("x")}, {4, core::string("y")}, {1, core::string("")}};
    const Bytes expected = StreamBytes()
                               .Int32(3)
                               .Int32(1)
                               .Int32(0)
                               .Int32(4)
                               .Int32(1)
                               .Text("x")
                               .Zeros(3)
                               .Int32(4)
                               .Int32(1)
                               .Text("y")
                               .Zeros(3)
                               .Take();
    EXPECT_EQ(WriteStream([&](auto& transfer) { transfer.Transfer(map, "map"); }), expected);

    std::multimap<int32_t, core::string> multimap{{9, core::string("stale")}};
    ReadStream(expected, [&](auto& transfer) { transfer.Transfer(multimap, "map"); });
    EXPECT_EQ(multimap.size(), 3u);
    EXPECT_EQ(multimap.count(4), 2u);
    std::map<int32_t, core::string> map2;
    ReadStream(expected, [&](auto& transfer) { transfer.Transfer(map2, "map"); });
    EXPECT_EQ(map2.size(), 2u);
    EXPECT_EQ(Text(map2[4]), "x");
}

TEST(StreamedBinaryWrite, TypelessDataIsACountThenAlignedBytes)
{
    const struct
    {
        std::string bytes;
        Bytes stream;
    } cases[] = {
        {"", StreamBytes().Int32(0).Take()},
        {"abcde", StreamBytes().Int32(5).Text("abcde").Zeros(3).Take()},
    };
    for (const auto& c : cases)
    {
        std::string data = c.bytes;
        auto describe = [&](auto& transfer)
        {
            unsigned size = unsigned(data.size());
            transfer.TransferTypeless(&size, "image data");
            data.resize(size);
            transfer.TransferTypelessData(size, data.data());
        };
        EXPECT_EQ(WriteStream(describe), c.stream) << c.bytes;
        data = "stale";
        EXPECT_EQ(ReadStream(c.stream, describe).end, c.stream.size());
        EXPECT_EQ(data, c.bytes);
    }
    // A null destination skips the bytes.
    int32_t after = 0;
    const Bytes stream = StreamBytes().Int32(5).Text("abcde").Zeros(3).Int32(42).Take();
    ReadStream(stream,
               [&](auto& transfer)
               {
                   unsigned size = 0;
                   transfer.TransferTypeless(&size, "image data");
                   transfer.TransferTypelessData(size, nullptr);
                   transfer.Transfer(after, "after");
               });
    EXPECT_EQ(after, 42);
}

TEST(StreamedBinaryWrite, AStreamingInfoIsOffsetSizeAndPath)
{
    StreamingInfo info;
    info.offset = 0x100000002ull;
    info.size = 9;
    info.path = "res";
    const Bytes expected = StreamBytes().Int64(0x100000002ull).Int32(9).Int32(3).Text("res").Zeros(1).Take();
    auto describe = [&](auto& transfer) { transfer.TransferResourceImage(ActiveResourceImage(2), "m_StreamData", info, nullptr, 0, 0, nullptr); };
    EXPECT_EQ(WriteStream(describe), expected);
    info = StreamingInfo();
    ReadStream(expected, describe);
    EXPECT_EQ(info.offset, 0x100000002ull);
    EXPECT_EQ(info.size, 9u);
    EXPECT_EQ(Text(info.path), "res");
}

TEST(StreamedBinaryRead, StreamingInfoPathsGoUnderTheResourceFolder)
{
    const struct
    {
        const char* folder;
        const char* path;
        const char* result;
        uint32_t size;
    } cases[] = {
        {"a", "b", "a/b", 9}, {"a", "", "", 9}, {nullptr, "b", "b", 9}, {"a", "../b", "", 0}, {"a", "/b", "", 0},
    };
    for (const auto& c : cases)
    {
        StreamingInfo info;
        info.size = 9;
        info.path = c.path;
        auto describe = [&](auto& transfer) { transfer.TransferResourceImage(ActiveResourceImage(0), "m_StreamData", info, nullptr, 0, 0, nullptr); };
        const Bytes stream = WriteStream(describe);
        LogCapture log;
        if (c.size == 0)
            log.Expect(LogType_Error, std::string("The streaming data path \"") + c.path + "\" leads out of \"a\"");
        ReadStream(stream, describe, kNoTransferInstructionFlags,
                   [&](StreamedBinaryRead& transfer) { transfer.SetResourceFolder(c.folder); });
        EXPECT_EQ(Text(info.path), c.result) << c.path;
        EXPECT_EQ(info.size, c.size) << c.path;
    }
}

TEST(StreamedBinaryWrite, AStreamedResourceIsItsSourceOffsetAndSize)
{
    StreamedResource resource;
    resource.m_Source = "clip.resource";
    resource.m_Offset = 64;
    resource.m_Size = 5;
    const Bytes expected = StreamBytes().Int32(13).Text("clip.resource").Zeros(3).Int64(64).Int64(5).Take();
    auto describe = [&](auto& transfer) { resource.Transfer(transfer); };
    EXPECT_EQ(WriteStream(describe), expected);

    const struct
    {
        const char* folder;
        const char* source;
        const char* result;
        uint64_t size;
    } cases[] = {{nullptr, "clip.resource", "clip.resource", 5}, {"Data", "clip.resource", "Data/clip.resource", 5},
                 {"Data", "", "Data/", 5}, {"Data", "../clip.resource", "", 0}};
    for (const auto& c : cases)
    {
        resource.m_Source = c.source;
        const Bytes stream = WriteStream(describe);
        LogCapture log;
        if (c.size == 0)
            log.Expect(LogType_Error, "leads out of \"Data\"");
        resource = StreamedResource();
        ReadStream(stream, describe, kNoTransferInstructionFlags,
                   [&](StreamedBinaryRead& transfer) { transfer.SetResourceFolder(c.folder); });
        EXPECT_EQ(Text(resource.m_Source), c.result) << c.source;
        // A refused source empties the whole resource, also what was read after it.
        EXPECT_EQ(resource.m_Size, c.size) << c.source;
    }
}

TEST(StreamedBinaryWrite, AReferenceIsAFileIdAndAnUnalignedPathId)
{
    PPtr<Object> reference(1234);
    int8_t after = 5;
    auto describe = [&](auto& transfer)
    {
        transfer.Transfer(reference, "m_Reference");
        transfer.Transfer(after, "after");
    };
    const Bytes expected = StreamBytes().Int32(1234).Int64(0).Int8(5).Take();
    EXPECT_EQ(WriteStream(describe), expected);
    reference = PPtr<Object>();
    after = 0;
    ReadStream(StreamBytes().Int32(1234).Int64(77).Int8(5).Take(), describe);
    EXPECT_EQ(reference.GetInstanceID(), 1234);
    EXPECT_EQ(after, 5);
}

// Instance id n is the file-local identifier {1, 10 n}.
void StreamedTestToLocal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier.localSerializedFileIndex = 1;
    identifier.localIdentifierInFile = int64_t(instanceID) * 10;
}

void StreamedTestToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    instanceID = int32_t(identifier.localIdentifierInFile / 10);
}

class ConstantResolver : public ILSOIResolver
{
public:
    int32_t LSOIToInstanceID(const LocalSerializedObjectIdentifier& identifier) override
    {
        return int32_t(identifier.localIdentifierInFile) + 1;
    }
    Object* LSOIToObject(const LocalSerializedObjectIdentifier&) override { return nullptr; }
};

TEST(StreamedBinaryWrite, FileLocalReferencesGoThroughTheConversionsOrTheResolver)
{
    const LocalIdentifierConversions conversions = {&StreamedTestToLocal, &StreamedTestToInstanceID};
    SetLocalIdentifierConversions(&conversions);
    PPtr<Object> reference(12);
    auto describe = [&](auto& transfer) { transfer.Transfer(reference, "m_Reference"); };
    const Bytes stream = StreamBytes().Int32(1).Int64(120).Take();
    EXPECT_EQ(WriteStream(describe, kTransferFileLocalIds), stream);
    reference = PPtr<Object>();
    ReadStream(stream, describe, kTransferFileLocalIds);
    EXPECT_EQ(reference.GetInstanceID(), 12);

    ConstantResolver resolver;
    ReadStream(stream, describe, kTransferFileLocalIds,
               [&](StreamedBinaryRead& transfer) { transfer.SetResolver(&resolver); });
    EXPECT_EQ(reference.GetInstanceID(), 121);
    SetLocalIdentifierConversions(nullptr);

    // Without the persistent manager's conversions no object has a file-local identifier.
    EXPECT_EQ(WriteStream(describe, kTransferFileLocalIds), StreamBytes().Int32(0).Int64(0).Take());
    ReadStream(stream, describe, kTransferFileLocalIds);
    EXPECT_EQ(reference.GetInstanceID(), 0);
}

// Counts and sizes read from damaged data.
struct DamagedCountCase
{
    const char* name;
    Bytes stream;
};

TEST(StreamedBinaryRead, ACountTheRemainingBytesCannotHoldIsRefusedBeforeAnythingIsAllocated)
{
    const DamagedCountCase cases[] = {
        {"negative", StreamBytes().Int32(0x80000000u).Int32(1).Take()},
        {"huge", StreamBytes().Int32(0x7FFFFFFF).Int32(1).Take()},
    };
    for (const DamagedCountCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountedContainers counted;
        auto readers = {
            std::function<void(StreamedBinaryRead&)>([&](StreamedBinaryRead& t) { t.Transfer(counted.numbers, "n"); }),
            std::function<void(StreamedBinaryRead&)>([&](StreamedBinaryRead& t) { t.Transfer(counted.text, "t"); }),
            std::function<void(StreamedBinaryRead&)>([&](StreamedBinaryRead& t) { t.Transfer(counted.texts, "s"); }),
            std::function<void(StreamedBinaryRead&)>([&](StreamedBinaryRead& t) { t.Transfer(counted.map, "m"); }),
            std::function<void(StreamedBinaryRead&)>([&](StreamedBinaryRead& t)
                                                     { t.TransferTypeless(&counted.typeless, "d"); }),
        };
        for (const auto& read : readers)
        {
            LogCapture log;
            log.Expect(LogType_Error, "[Position out of bounds!]");
            const ReadResult result = ReadStream(c.stream, read);
            EXPECT_TRUE(result.outOfBounds);
            // Only the count was consumed.
            EXPECT_EQ(result.end, 4u);
            EXPECT_FALSE(log.Texts(LogType_Error).empty());
            EXPECT_EQ(log.Texts(LogType_Error)[0], std::string(kMemoryStreamCorrupted) + "\n");
        }
        counted.ExpectEmptied();
    }
}

TEST(StreamedBinaryRead, OutOfBoundsEveryLaterCountIsRefused)
{
    // The second string's count would fit what is left; the reader no longer trusts any.
    dynamic_array<core::string> texts(kMemTempAlloc);
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    ReadStream(StreamBytes().Int32(2).Int32(0x7FFFFFFF).Int32(4).Text("abcd").Take(),
               [&](auto& transfer) { transfer.Transfer(texts, "texts"); });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].empty());
    EXPECT_TRUE(texts[1].empty());
}

TEST(StreamedBinaryRead, AnArrayOfValuesNeedsAllOfItsBytes)
{
    dynamic_array<int32_t> numbers(kMemTempAlloc);
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    const ReadResult result =
        ReadStream(StreamBytes().Int32(3).Int32(1).Int32(2).Take(), [&](auto& transfer) { transfer.Transfer(numbers, "n"); });
    EXPECT_TRUE(result.outOfBounds);
    EXPECT_TRUE(numbers.empty());
    // The range ends with the source: the elements pass both limits.
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>(2, std::string(kMemoryStreamCorrupted) + "\n"));
}

TEST(StreamedBinaryRead, AStaticArrayTakesAtMostItsSlotsAndStaysInStep)
{
    struct Slots
    {
        int32_t values[3] = {-1, -1, -1};
        int32_t guard = -1;
    };
    const struct
    {
        const char* name;
        Bytes stream;
        std::vector<int32_t> values;
        size_t count;
    } cases[] = {
        {"fewer", StreamBytes().Int32(2).Int32(1).Int32(2).Int32(77).Take(), {1, 2, -1}, 2},
        {"exact", StreamBytes().Int32(3).Int32(1).Int32(2).Int32(3).Int32(77).Take(), {1, 2, 3}, 3},
        {"more", StreamBytes().Int32(5).Int32(1).Int32(2).Int32(3).Int32(4).Int32(5).Int32(77).Take(), {1, 2, 3}, 3},
    };
    for (const auto& c : cases)
    {
        Slots slots;
        StaticArrayTransfer<int32_t, 3> view(slots.values);
        int32_t after = 0;
        ReadStream(c.stream,
                   [&](auto& transfer)
                   {
                       transfer.Transfer(view, "values");
                       transfer.Transfer(after, "after");
                   });
        EXPECT_EQ(std::vector<int32_t>(slots.values, slots.values + 3), c.values) << c.name;
        EXPECT_EQ(view.size(), c.count) << c.name;
        EXPECT_EQ(slots.guard, -1) << c.name;
        EXPECT_EQ(after, 77) << c.name;
    }

    // Elements that are not plain values are read and dropped as well.
    core::string names[2];
    StaticArrayTransfer<core::string, 2> view(names);
    int32_t after = 0;
    ReadStream(StreamBytes().Int32(3).Int32(1).Text("a").Zeros(3).Int32(1).Text("b").Zeros(3).Int32(1).Text("c").Zeros(3).Int32(77).Take(),
               [&](auto& transfer)
               {
                   transfer.Transfer(view, "names");
                   transfer.Transfer(after, "after");
               });
    EXPECT_EQ(Text(names[1]), "b");
    EXPECT_EQ(after, 77);

    // Written, it holds its N elements.
    int32_t values[2] = {5, 6};
    StaticArrayTransfer<int32_t, 2> written(values);
    EXPECT_EQ(WriteStream([&](auto& transfer) { transfer.Transfer(written, "values"); }),
              StreamBytes().Int32(2).Int32(5).Int32(6).Take());
}
} // namespace
