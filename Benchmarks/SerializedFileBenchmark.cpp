// Reading every object of a 50 MB serialized file held in memory: 1,048,576 small objects (24
// bytes each: an id, a position, flags, a layer and an active flag) and their 24-byte object
// records, with a type tree. The file's objects are read one by one with SerializedFile::ReadObject
// into one object of their class, through the streamed reader (the little-endian file, whose
// stored layout matches the running one) and through the type-tree-driven reader (the same file
// big-endian); a memcpy of each object's bytes out of the same buffer is the upper bound. Opening
// the file (header and metadata, the million object records) is timed apart. The counter
// "time_per_object" divides a pass by the object count; bytes per second count the objects' bytes.
// Allocators: the file's reads through the engine's allocator set; the memcpy bound does not
// allocate.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

class BenchmarkSmallObject : public Object
{
    OXLEN_DECLARE_OBJECT(BenchmarkSmallObject, Object)
public:
    BenchmarkSmallObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    OXLEN_DECLARE_OBJECT_SERIALIZE()

    int32_t m_ID = 0;
    float m_Position[3] = {};
    uint32_t m_Flags = 0;
    uint16_t m_Layer = 0;
    bool m_Active = false;
};

OXLEN_IMPLEMENT_OBJECT(BenchmarkSmallObject, 92001);

template <class TransferFunction>
void BenchmarkSmallObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Position[0], "x");
    transfer.Transfer(m_Position[1], "y");
    transfer.Transfer(m_Position[2], "z");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Align();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(BenchmarkSmallObject)

namespace
{
constexpr size_t kObjects = 1 << 20;
constexpr size_t kObjectSize = 24;

// The stored fields of one object, in the order and at the offsets the streamed writer uses.
struct StoredObject
{
    int32_t id;
    float position[3];
    uint32_t flags;
    uint16_t layer;
    uint8_t active;
    uint8_t padding;
};
static_assert(sizeof(StoredObject) == kObjectSize, "an object's bytes are its fields and the alignment");

template <typename T>
void PutValue(uint8_t*& out, T value, bool bigEndian)
{
    uint8_t bytes[sizeof(T)];
    memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        *out++ = bytes[bigEndian ? sizeof(T) - 1 - i : i];
}

// The engine's classes started, and the class above beside them. The profiler, which records from
// start-up, is stopped: every read would otherwise copy its sample's texts into the capture.
void StartEngine()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    profiler_set_enabled(false);
    RegisterBuiltinTypes();
    RegisterOxlenClass<BenchmarkSmallObject>("Benchmark");
    TypeManager::Get().InitializeAllTypes();
    SerializedFileManager::Initialize();
    SafeBinaryRead::InitializeStdConverters();
}

// The whole file in a byte order: header, metadata with the class's type record and the object
// records, the objects from the data offset on.
dynamic_array<uint8_t> BuildFile(bool bigEndian)
{
    SerializedFileMetadata metadata(kMemTempAlloc);
    metadata.m_EngineVersion = kSerializedFileEngineVersion;
    metadata.m_TargetPlatform = 9;
    metadata.m_HasTypeTrees = true;
    {
        SerializedType record(kMemTempAlloc);
        record.m_Type = TypeOf<BenchmarkSmallObject>();
        TypeTree* tree = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        record.m_OldType = tree;
        Object* object = Object::Produce(TypeOf<Object>(), record.m_Type, 0, kMemBaseObject, kCreateRegistered);
        GenerateTypeTreeTransfer transfer(*tree, kTransferFileLocalIds, object, record.m_Type->instanceSize);
        object->VirtualRedirectTransfer(transfer);
        DestroySingleObject(object);
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        TypeTreeIO::WriteTypeTree(*tree, blob, false);
        record.m_OldTypeHash = ComputeHash128(blob.data(), blob.size());
        metadata.m_Types.push_back(std::move(record));
    }
    metadata.m_Objects.reserve(kObjects);
    for (size_t i = 0; i < kObjects; ++i)
        metadata.m_Objects.push_back(
            SerializedObjectRecord{int64_t(i + 1), uint64_t(i * kObjectSize), uint32_t(kObjectSize), 0, 0, -1, false});
    dynamic_array<uint8_t> metadataBytes(kMemTempAlloc);
    WriteSerializedFileMetadata(metadata, bigEndian, metadataBytes);

    SerializedFileHeader header;
    header.m_Version = kCurrentSerializeVersion;
    header.m_MetadataSize = metadataBytes.size();
    header.m_DataOffset = (sizeof(SerializedFileHeaderStoredLarge) + metadataBytes.size() + 15) / 16 * 16;
    header.m_FileSize = header.m_DataOffset + kObjects * kObjectSize;
    header.m_Endianess = bigEndian ? kSerializedFileBigEndian : kSerializedFileLittleEndian;
    dynamic_array<uint8_t> file(kMemTempAlloc);
    WriteSerializedFileHeader(header, file);
    file.insert_range(file.end(), metadataBytes.begin(), metadataBytes.end());
    file.resize_initialized(size_t(header.m_FileSize), 0);

    std::mt19937 random(11);
    uint8_t* out = file.data() + header.m_DataOffset;
    for (size_t i = 0; i < kObjects; ++i)
    {
        PutValue(out, int32_t(random()), bigEndian);
        for (int axis = 0; axis < 3; ++axis)
            PutValue(out, float(random() % 10000) * 0.01f, bigEndian);
        PutValue(out, uint32_t(random()), bigEndian);
        PutValue(out, uint16_t(random() % 32), bigEndian);
        PutValue(out, uint8_t(random() & 1), bigEndian);
        PutValue(out, uint8_t(0), bigEndian);
    }
    return file;
}

bool s_EngineStarted = false;

// Built once, after the engine's classes start.
dynamic_array<uint8_t>& FileBytes(bool bigEndian)
{
    if (!s_EngineStarted)
    {
        StartEngine();
        s_EngineStarted = true;
    }
    static dynamic_array<uint8_t> littleEndian = BuildFile(false);
    static dynamic_array<uint8_t> big = BuildFile(true);
    return bigEndian ? big : littleEndian;
}

// The file opened over its bytes; the reader over them is the file's.
SerializedFile* OpenFile(dynamic_array<uint8_t>& bytes)
{
    SerializedFile* file = OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ResourceImageGroup images;
    CacheReaderBase* reader = OXLEN_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    if (file->InitializeRead("benchmark.assets", images, 0, false, kNoTransferInstructionFlags, 0,
                             SerializedFile::kReadToEnd, reader) != kSerializedFileLoadErrorNone)
    {
        file->Release();
        return nullptr;
    }
    return file;
}

void ReportPerObject(benchmark::State& state)
{
    state.counters["time_per_object"] = benchmark::Counter(
        double(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kObjects * kObjectSize));
}

void BM_OpenFile(benchmark::State& state)
{
    dynamic_array<uint8_t>& bytes = FileBytes(false);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    for (auto _ : state)
    {
        SerializedFile* file = OpenFile(bytes);
        if (file == nullptr || file->GetObjects().size() != kObjects)
            state.SkipWithError("the file was not opened");
        if (file != nullptr)
            file->Release();
    }
}
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond);

// Every object of the file read into one object, in path-id order.
void ReadEveryObject(benchmark::State& state, bool bigEndian)
{
    SerializedFile* file = OpenFile(FileBytes(bigEndian));
    if (file == nullptr)
    {
        state.SkipWithError("the file was not opened");
        return;
    }
    Object* object =
        Object::Produce(TypeOf<Object>(), TypeOf<BenchmarkSmallObject>(), 0, kMemBaseObject, kCreateRegistered);
    CacheReaderBase& reader = *file->GetCacheReader();
    bool byTypeTree = false;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjects; ++i)
        {
            if (!file->ReadObject(int64_t(i + 1), kCreateRegistered, true, nullptr, &byTypeTree, *object, reader))
                state.SkipWithError("an object was not read");
        }
        benchmark::DoNotOptimize(object);
        benchmark::ClobberMemory();
    }
    if (byTypeTree != bigEndian)
        state.SkipWithError("the object was not read by the expected reader");
    ReportPerObject(state);
    DestroySingleObject(object);
    file->Release();
}

void BM_ReadObjects_Streamed(benchmark::State& state)
{
    ReadEveryObject(state, false);
}
BENCHMARK(BM_ReadObjects_Streamed)->Unit(benchmark::kMillisecond);

void BM_ReadObjects_TypeTreeBigEndian(benchmark::State& state)
{
    ReadEveryObject(state, true);
}
BENCHMARK(BM_ReadObjects_TypeTreeBigEndian)->Unit(benchmark::kMillisecond);

// The upper bound: each object's bytes copied into one record, found through the same table.
void BM_ReadObjects_MemcpyReference(benchmark::State& state)
{
    SerializedFile* file = OpenFile(FileBytes(false));
    if (file == nullptr)
    {
        state.SkipWithError("the file was not opened");
        return;
    }
    const uint8_t* bytes = FileBytes(false).data();
    const SerializedFile::ObjectMap& objects = file->GetObjects();
    StoredObject record;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjects; ++i)
        {
            const SerializedFile::ObjectInfo& info = objects.find(int64_t(i + 1))->second;
            memcpy(&record, bytes + info.byteStart, info.byteSize);
            benchmark::DoNotOptimize(record);
        }
        benchmark::ClobberMemory();
    }
    ReportPerObject(state);
    file->Release();
}
BENCHMARK(BM_ReadObjects_MemcpyReference)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = RunEngineBenchmarks(argc, argv);
    if (s_EngineStarted)
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return result;
}
