// The threaded stream buffer beside a plain mutex-guarded byte ring (std::mutex and two
// std::condition_variable around the same 1 MB of storage) doing the same transfer: one thread
// writes 32 MB in chunks of a fixed size, another reads them back, both copying every chunk. Each
// chunk is published on its own on both sides (a submit and a release per chunk for the stream, a
// lock and a notification per chunk for the ring).
// Allocators: the stream buffer's storage through the engine's allocator set, the ring's from glibc
// malloc (the benchmark programs' operator new); neither allocates per chunk.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr uint32_t kRingSize = 1 << 20;
constexpr uint64_t kBytesPerTransfer = 32ull << 20;

void BM_Transfer_ThreadedStreamBuffer(benchmark::State& state)
{
    const uint32_t chunk = uint32_t(state.range(0));
    const uint64_t chunks = kBytesPerTransfer / chunk;
    std::vector<char> source(chunk, 'x');
    std::vector<char> destination(chunk);
    for (auto _ : state)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemUtility);
        std::thread reader(
            [&]
            {
                for (uint64_t i = 0; i < chunks; ++i)
                {
                    memcpy(destination.data(), stream.GetReadDataPointer(chunk, 4), chunk);
                    stream.ReadReleaseData();
                }
            });
        for (uint64_t i = 0; i < chunks; ++i)
        {
            memcpy(stream.GetWriteDataPointer(chunk, 4), source.data(), chunk);
            stream.WriteSubmitData();
        }
        reader.join();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * chunks * chunk));
}
BENCHMARK(BM_Transfer_ThreadedStreamBuffer)
    ->RangeMultiplier(4)
    ->Range(16, 16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);

// The plain form: every chunk under the lock, waiting on a condition variable for room or data.
class MutexByteRing
{
public:
    explicit MutexByteRing(size_t capacity) : m_Storage(capacity) {}

    void Write(const char* data, size_t size)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotFull.wait(lock, [&] { return m_Storage.size() - m_Stored >= size; });
        const size_t tail = (m_Head + m_Stored) % m_Storage.size();
        const size_t first = std::min(size, m_Storage.size() - tail);
        memcpy(m_Storage.data() + tail, data, first);
        memcpy(m_Storage.data(), data + first, size - first);
        m_Stored += size;
        lock.unlock();
        m_NotEmpty.notify_one();
    }

    void Read(char* data, size_t size)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotEmpty.wait(lock, [&] { return m_Stored >= size; });
        const size_t first = std::min(size, m_Storage.size() - m_Head);
        memcpy(data, m_Storage.data() + m_Head, first);
        memcpy(data + first, m_Storage.data(), size - first);
        m_Head = (m_Head + size) % m_Storage.size();
        m_Stored -= size;
        lock.unlock();
        m_NotFull.notify_one();
    }

private:
    std::vector<char> m_Storage;
    size_t m_Head = 0;
    size_t m_Stored = 0;
    std::mutex m_Mutex;
    std::condition_variable m_NotFull;
    std::condition_variable m_NotEmpty;
};

void BM_Transfer_MutexQueue(benchmark::State& state)
{
    const uint32_t chunk = uint32_t(state.range(0));
    const uint64_t chunks = kBytesPerTransfer / chunk;
    std::vector<char> source(chunk, 'x');
    std::vector<char> destination(chunk);
    for (auto _ : state)
    {
        MutexByteRing ring(kRingSize);
        std::thread reader(
            [&]
            {
                for (uint64_t i = 0; i < chunks; ++i)
                    ring.Read(destination.data(), chunk);
            });
        for (uint64_t i = 0; i < chunks; ++i)
            ring.Write(source.data(), chunk);
        reader.join();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * chunks * chunk));
}
BENCHMARK(BM_Transfer_MutexQueue)
    ->RangeMultiplier(4)
    ->Range(16, 16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
