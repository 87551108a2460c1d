#pragma once
// Shared by the tests of the serialized-file reader: a small class whose objects the files hold, a
// fixture that registers it beside the serialization test classes, and files opened from bytes in
// memory.
//
//   SerializedFileTestThing   31001: an int "m_Value", a float "m_Scale" and a UInt16 "m_Flags",
//                             aligned after: 12 bytes streamed. Reset() counts itself and marks
//                             the fields.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

class SerializedFileTestThing : public Object
{
    OXLEN_DECLARE_OBJECT(SerializedFileTestThing, Object)
public:
    static constexpr int32_t kResetValue = -7;

    SerializedFileTestThing(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    void Reset() override
    {
        ++resetCount;
        m_Value = kResetValue;
        m_Scale = -1.0f;
        m_Flags = 0xEEEE;
    }

    OXLEN_DECLARE_OBJECT_SERIALIZE()

    int resetCount = 0;
    int32_t m_Value = 0;
    float m_Scale = 0.0f;
    uint16_t m_Flags = 0;
};

// The start-up records run, the built-in types, the serialization test classes and the class above
// registered and numbered, the remapping of retired ids and the reader's scalar conversions
// started; cleaned up afterwards.
class SerializedFileTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered object of the class; destroyed with the fixture.
    template <typename T>
    T& Make()
    {
        return static_cast<T&>(MakeObject(TypeOf<T>()));
    }
    Object& MakeObject(const Oxlen::Type* type);

private:
    std::vector<Object*> m_Objects;
};

// A file opened from bytes in memory (whose reader names it "MemoryStream"); released with the
// handle.
class OpenedFile
{
public:
    // `offset` and `size` bound the serialized file inside the bytes.
    explicit OpenedFile(const std::vector<uint8_t>& bytes,
                        TransferInstructionFlags options = kNoTransferInstructionFlags, uint64_t offset = 0,
                        uint64_t size = SerializedFile::kReadToEnd);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    SerializedFileLoadError Result() const { return m_Result; }
    SerializedFile& File() { return *m_File; }
    CacheReaderBase& Reader() { return *m_File->GetCacheReader(); }
    // Reads the object into `object`; whether ReadObject succeeded.
    bool Read(long long pathID, Object& object, bool* didTypeTreeChange = nullptr);

private:
    dynamic_array<uint8_t> m_Bytes;
    SerializedFile* m_File;
    SerializedFileLoadError m_Result;
};

// The fields of a thing as the streamed writer lays them out, in a byte order.
std::vector<uint8_t> ThingBytes(int32_t value, float scale, uint16_t flags, bool bigEndian);

// Files assembled field by field by the rules of each format version, apart from the engine's
// writer, so that they catch what a round trip through it cannot.

// One node of a stored tree, depth-first.
struct HandNode
{
    int level;
    std::string type;
    std::string name;
    int32_t byteSize;
    uint32_t metaFlag = 0;
};
// The thing's tree as the running engine generates it.
std::vector<HandNode> ThingNodes();
// A tree in the stored form of `version`: recursive (below 10, and 11), blob of 24-byte nodes (10,
// 12 to 17) or of 32-byte nodes (18 and above), names in the tree's own string buffer.
std::vector<uint8_t> HandTree(uint32_t version, bool bigEndian, const std::vector<HandNode>& nodes);

struct HandType
{
    int32_t persistentTypeID;
    // Stored as given; empty for a file without type trees.
    std::vector<uint8_t> tree;
    bool stripped = false;
    int16_t scriptTypeIndex = -1;
    // Whether the record stores a script id hash (format 13 and above).
    bool scriptID = false;
    // Indices into the reference types (format 21 and above, with type trees).
    std::vector<int32_t> dependencies;
};

// A reference type (format 20 and above): no persistent type id, a script id hash, the tree and,
// from 21, the managed type's names.
struct HandRefType
{
    std::vector<uint8_t> tree;
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
};

struct HandObject
{
    int64_t pathID;
    // From the data offset (from the first byte of the file below version 9).
    uint64_t byteStart;
    uint32_t byteSize;
    // The type index, or below version 16 the type key.
    uint32_t type;
    // Below version 16.
    int16_t classID = 0;
    // Versions 11 to 16.
    int16_t scriptTypeIndex = -1;
    // Versions 15 and 16.
    bool stripped = false;
};

struct HandMetadata
{
    std::string engineVersion = "2032.1.0f1";
    uint32_t targetPlatform = 9;
    bool typeTrees = true;
    std::vector<HandType> types;
    std::vector<HandObject> objects;
    std::vector<LocalSerializedObjectIdentifier> scripts;
    std::vector<std::string> externals;
    std::vector<HandRefType> refTypes;
};
// The metadata block of `version`.
std::vector<uint8_t> HandMetadataBytes(uint32_t version, bool bigEndian, const HandMetadata& metadata);

// Below version 9 objects lie between the 20-byte header and the metadata, from this offset on.
constexpr uint64_t kHandDataStartBelow9 = 32;
// The whole file: header, metadata and data (data offset at a multiple of 16) from version 9;
// header, data from kHandDataStartBelow9, endianness byte and metadata below.
std::vector<uint8_t> HandFile(uint32_t version, bool bigEndian, const std::vector<uint8_t>& metadata,
                              const std::vector<uint8_t>& data);
// A file of one thing (path id 1, type record 0) of a format version.
std::vector<uint8_t> HandThingFile(uint32_t version, bool bigEndian, int32_t value, float scale, uint16_t flags);
