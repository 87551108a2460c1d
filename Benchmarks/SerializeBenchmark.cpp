// Reading 1,000,000 small records back from their stored bytes: the engine's StreamedBinaryRead
// over a memory stream, beside cereal's binary archive over its own encoding of the same records,
// and a memcpy of the engine's stream into the records' array as the upper bound (the stream of a
// record is exactly its memory layout here). Each record is an id, a position, flags, a layer and
// an active flag; the engine pads it to 24 bytes, cereal stores 23. Times are per pass over all
// records; the counter "time_per_record" divides them by the record count.
// Allocators: the engine's stream through the engine's allocator set, cereal's archive from glibc
// malloc (the benchmark programs' operator new).
#include <cstdint>
#include <cstring>
#include <istream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/MemoryStreamBuffer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
constexpr size_t kRecords = 1000000;

struct SmallRecord
{
    int32_t id;
    float position[3];
    uint32_t flags;
    uint16_t layer;
    bool active;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(position[0], "x");
        transfer.Transfer(position[1], "y");
        transfer.Transfer(position[2], "z");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(layer, "layer");
        transfer.Transfer(active, "active");
        transfer.Align();
    }

    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(id, position[0], position[1], position[2], flags, layer, active);
    }
};
static_assert(sizeof(SmallRecord) == 24, "the engine's stream of a record is its memory layout");

std::vector<SmallRecord> MakeRecords()
{
    std::mt19937 random(11);
    std::vector<SmallRecord> records(kRecords);
    for (size_t i = 0; i < kRecords; ++i)
    {
        SmallRecord& record = records[i];
        memset(&record, 0, sizeof(record));
        record.id = int32_t(random());
        for (float& coordinate : record.position)
            coordinate = float(random() % 10000) * 0.01f;
        record.flags = uint32_t(random());
        record.layer = uint16_t(random() % 32);
        record.active = (random() & 1) != 0;
    }
    return records;
}

struct Streams
{
    dynamic_array<uint8_t> engine{kMemTempAlloc};
    std::string cereal;
};

const Streams& GetStreams()
{
    static const Streams streams = []
    {
        Streams made;
        std::vector<SmallRecord> records = MakeRecords();
        MemoryCacheWriter sink(made.engine);
        StreamedBinaryWrite write;
        write.Init(kNoTransferInstructionFlags, BuildTargetSelection(), nullptr).InitWrite(sink);
        for (SmallRecord& record : records)
            write.Transfer(record, "record");
        if (!write.GetCachedWriter().CompleteWriting())
            abort();
        std::ostringstream out;
        {
            cereal::BinaryOutputArchive archive(out);
            for (SmallRecord& record : records)
                archive(record);
        }
        made.cereal = out.str();
        return made;
    }();
    return streams;
}

void ReportPerRecord(benchmark::State& state)
{
    state.counters["time_per_record"] = benchmark::Counter(
        double(kRecords), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineStreamedBinaryRead(benchmark::State& state)
{
    // The reader only reads its source.
    dynamic_array<uint8_t>& stream = const_cast<dynamic_array<uint8_t>&>(GetStreams().engine);
    std::vector<SmallRecord> records(kRecords);
    for (auto _ : state)
    {
        MemoryCacheReader source(stream);
        StreamedBinaryRead read;
        read.GetCachedReader().InitRead(source, 0, stream.size());
        for (SmallRecord& record : records)
            read.Transfer(record, "record");
        if (read.GetCachedReader().End() != stream.size())
            state.SkipWithError("the stream was not read to its end");
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_EngineStreamedBinaryRead)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryArchive(benchmark::State& state)
{
    const std::string& stream = GetStreams().cereal;
    std::vector<SmallRecord> records(kRecords);
    for (auto _ : state)
    {
        MemoryStreamBuffer buffer(stream.data(), stream.size());
        std::istream in(&buffer);
        cereal::BinaryInputArchive archive(in);
        for (SmallRecord& record : records)
            archive(record);
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_CerealBinaryArchive)->Unit(benchmark::kMillisecond);

void BM_MemcpyUpperBound(benchmark::State& state)
{
    const dynamic_array<uint8_t>& stream = GetStreams().engine;
    std::vector<SmallRecord> records(kRecords);
    for (auto _ : state)
    {
        memcpy(records.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    ReportPerRecord(state);
}
BENCHMARK(BM_MemcpyUpperBound)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
