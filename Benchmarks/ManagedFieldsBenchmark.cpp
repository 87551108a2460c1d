// Reading and writing 100,000 managed objects of a script class with ten fields (FieldTests.TenFields of
// "ScriptTests.dll": an int, a float, a bool, a string, a long, a double, a short, a Vector3, an
// int array of 4 and a second string) from the raw stream straight into their managed memory,
// beside cereal's binary archive reading the same fields of 100,000 C++ structs from its own
// encoding, and writing them back: the engine from the managed memory into the raw stream, cereal
// from the structs into its binary archive, both into memory that a pass reuses. Both read into objects that already
// exist (the managed ones from an earlier pass, so that the arrays of equal length are kept as the structs' vectors
// are); the engine makes new managed strings, cereal assigns into existing std::strings. Times are per pass; the
// counter "time_per_object" divides them by the object count. The script assembly comes from the data folder the
// environment names (OXLEN_NATRUN_DATA_FOLDER), else from the build tree's ScriptTestData/Managed beside this program's
// folder. Allocators: the engine through the engine's allocator set and the managed heap, cereal's archive and the
// structs' members from glibc malloc (the benchmark programs' operator new).
#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Benchmarks/MemoryStreamBuffer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
constexpr int kObjects = 100000;

struct TenFields
{
    int32_t id;
    float health;
    bool alive;
    std::string name;
    int64_t score;
    double speed;
    int16_t level;
    float position[3];
    std::vector<int32_t> tags;
    std::string title;

    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(id, health, alive, name, score, speed, level, position[0], position[1], position[2], tags, title);
    }
};

TenFields MakeObject(int i)
{
    TenFields object;
    object.id = i;
    object.health = float(i % 100);
    object.alive = (i & 1) != 0;
    object.name = "Enemy " + std::to_string(i);
    object.score = int64_t(i) * 1000;
    object.speed = i * 0.5;
    object.level = int16_t(i % 60);
    object.position[0] = float(i);
    object.position[1] = 1;
    object.position[2] = -float(i);
    object.tags = {i, i + 1, i + 2, i + 3};
    object.title = "Title of " + std::to_string(i % 500);
    return object;
}

// The raw stream of one object: small values and strings padded to 4.
void AppendRaw(std::string& stream, const TenFields& object)
{
    auto raw = [&](const void* data, size_t size) { stream.append(static_cast<const char*>(data), size); };
    auto align = [&]() { stream.append((4 - stream.size() % 4) % 4, '\0'); };
    auto text = [&](const std::string& value)
    {
        const int32_t length = int32_t(value.size());
        raw(&length, 4);
        raw(value.data(), value.size());
        align();
    };
    raw(&object.id, 4);
    raw(&object.health, 4);
    const uint8_t alive = object.alive ? 1 : 0;
    raw(&alive, 1);
    align();
    text(object.name);
    raw(&object.score, 8);
    raw(&object.speed, 8);
    raw(&object.level, 2);
    align();
    raw(object.position, 12);
    const int32_t count = int32_t(object.tags.size());
    raw(&count, 4);
    raw(object.tags.data(), object.tags.size() * 4);
    text(object.title);
}

struct World
{
    ScriptingClassPtr klass = nullptr;
    // The managed objects, kept alive by a strong handle on their array.
    ScriptingArrayPtr objects;
    std::string engineStream;
    std::string cerealStream;
};

World* StartWorld()
{
    if (!StartEngineWithScriptTests())
        return nullptr;
    World* world = new World;
    world->klass = scripting_class_from_fullname("ScriptTests.dll", "FieldTests", "TenFields");
    if (world->klass == nullptr)
        return nullptr;
    world->objects = scripting_array_new(world->klass, 8, kObjects);
    scripting_gchandle_new(ScriptingObjectPtr(world->objects.GetBackendPointer()), false);
    std::ostringstream cereal;
    {
        cereal::BinaryOutputArchive archive(cereal);
        for (int i = 0; i < kObjects; ++i)
        {
            const TenFields object = MakeObject(i);
            AppendRaw(world->engineStream, object);
            archive(object);
            Scripting::SetScriptingArrayObjectElementImpl(world->objects, i, scripting_object_new(world->klass));
        }
    }
    world->cerealStream = cereal.str();
    return world;
}

World& GetWorld()
{
    static World* world = StartWorld();
    if (world == nullptr)
        abort();
    return *world;
}

void ReportPerObject(benchmark::State& state)
{
    state.counters["time_per_object"] = benchmark::Counter(
        double(kObjects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One pass over all objects; false when the stream was not read to its end.
bool ReadManagedObjects(World& world, SerializationCache::Data*& data)
{
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    stream.assign_external(reinterpret_cast<uint8_t*>(world.engineStream.data()),
                           reinterpret_cast<uint8_t*>(world.engineStream.data() + world.engineStream.size()));
    MemoryCacheReader source(stream);
    StreamedBinaryRead read;
    read.GetCachedReader().InitRead(source, 0, stream.size());
    for (int i = 0; i < kObjects; ++i)
    {
        ScriptingObjectPtr object = Scripting::GetScriptingArrayObjectElementNoRefImpl(world.objects, i);
        TransferScriptingObject(read, object, world.klass, data);
    }
    return read.GetCachedReader().End() == stream.size();
}

void BM_EngineManagedFields(benchmark::State& state)
{
    World& world = GetWorld();
    SerializationCache::Data* data = nullptr;
    // The first pass makes the arrays that later passes keep.
    if (!ReadManagedObjects(world, data))
        state.SkipWithError("the stream was not read to its end");
    for (auto _ : state)
    {
        if (!ReadManagedObjects(world, data))
            state.SkipWithError("the stream was not read to its end");
        benchmark::ClobberMemory();
    }
    ReportPerObject(state);
}
BENCHMARK(BM_EngineManagedFields)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryArchive(benchmark::State& state)
{
    const std::string& stream = GetWorld().cerealStream;
    std::vector<TenFields> objects(kObjects);
    for (auto _ : state)
    {
        MemoryStreamBuffer buffer(stream.data(), stream.size());
        std::istream in(&buffer);
        cereal::BinaryInputArchive archive(in);
        for (TenFields& object : objects)
            archive(object);
        benchmark::DoNotOptimize(objects.data());
        benchmark::ClobberMemory();
    }
    ReportPerObject(state);
}
BENCHMARK(BM_CerealBinaryArchive)->Unit(benchmark::kMillisecond);

// One pass writing all objects into the buffer, whose memory, made large enough once, every pass
// reuses as cereal's does.
void WriteManagedObjects(World& world, SerializationCache::Data*& data, dynamic_array<uint8_t>& buffer)
{
    buffer.resize_uninitialized(0);
    buffer.reserve(world.engineStream.size() + 8192);
    MemoryCacheWriter sink(buffer);
    StreamedBinaryWrite write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection(), nullptr).InitWrite(sink);
    for (int i = 0; i < kObjects; ++i)
    {
        ScriptingObjectPtr object = Scripting::GetScriptingArrayObjectElementNoRefImpl(world.objects, i);
        TransferScriptingObject(write, object, world.klass, data);
    }
    (void)write.GetCachedWriter().CompleteWriting();
}

void BM_EngineWriteManagedFields(benchmark::State& state)
{
    World& world = GetWorld();
    SerializationCache::Data* data = nullptr;
    // The objects hold the stream's values.
    if (!ReadManagedObjects(world, data))
        state.SkipWithError("the stream was not read to its end");
    dynamic_array<uint8_t> buffer(kMemDefault);
    WriteManagedObjects(world, data, buffer);
    if (buffer.size() != world.engineStream.size() ||
        memcmp(buffer.data(), world.engineStream.data(), buffer.size()) != 0)
        state.SkipWithError("the objects were not written as they were read");
    for (auto _ : state)
    {
        WriteManagedObjects(world, data, buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    ReportPerObject(state);
}
BENCHMARK(BM_EngineWriteManagedFields)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryOutputArchive(benchmark::State& state)
{
    std::vector<TenFields> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(MakeObject(i));
    std::string memory(GetWorld().cerealStream.size(), '\0');
    for (auto _ : state)
    {
        OutputMemoryStreamBuffer buffer(memory.data(), memory.size());
        std::ostream out(&buffer);
        {
            cereal::BinaryOutputArchive archive(out);
            for (const TenFields& object : objects)
                archive(object);
        }
        benchmark::DoNotOptimize(memory.data());
        benchmark::ClobberMemory();
    }
    ReportPerObject(state);
}
BENCHMARK(BM_CerealBinaryOutputArchive)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
