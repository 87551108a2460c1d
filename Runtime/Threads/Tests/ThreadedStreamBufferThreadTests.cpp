#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
using std::chrono::seconds;

// The stream a writer produces and its reader expects, drawn from one seed on both sides: values
// of random size and alignment, and now and then a blob streamed in chunks.
struct Step
{
    bool blob;
    uint32_t size;
    uint32_t alignment;
    uint32_t chunkSize;
    ThreadedStreamBuffer::SignalMode signalMode;
};

class Script
{
public:
    Script(uint32_t seed, uint32_t maxChunk) : m_Random(seed), m_MaxChunk(maxChunk) {}

    Step Next()
    {
        static const uint32_t kAlignments[] = {1, 2, 4, 8, 16, 64};
        Step step;
        step.blob = Uniform(0, 6) == 0;
        step.size = step.blob ? Uniform(0, 10000) : Uniform(1, 300);
        step.alignment = kAlignments[Uniform(0, 5)];
        step.chunkSize = Uniform(1, m_MaxChunk);
        step.signalMode =
            Uniform(0, 1) == 0 ? ThreadedStreamBuffer::kSignalIfWaiting : ThreadedStreamBuffer::kSignalAlways;
        return step;
    }

private:
    uint32_t Uniform(uint32_t low, uint32_t high)
    {
        return std::uniform_int_distribution<uint32_t>(low, high)(m_Random);
    }

    std::mt19937 m_Random;
    uint32_t m_MaxChunk;
};

uint8_t ContentByte(uint32_t step, uint32_t index)
{
    return uint8_t(step * 131 + index * 7);
}

std::atomic<int> s_WriterSleeps{0};
std::atomic<int> s_WriterWakes{0};
std::atomic<int> s_ReaderSleeps{0};
std::atomic<int> s_ReaderWakes{0};
std::atomic<int> s_ReaderIdleCalls{0};
std::atomic<int> s_ReaderPolls{0};

void CountWriterWait(int sleeping)
{
    (sleeping != 0 ? s_WriterSleeps : s_WriterWakes).fetch_add(1);
}
void CountReaderWait(int sleeping)
{
    (sleeping != 0 ? s_ReaderSleeps : s_ReaderWakes).fetch_add(1);
}
void CountReaderIdle(ThreadedStreamBuffer&)
{
    s_ReaderIdleCalls.fetch_add(1);
}
bool CountReaderPoll()
{
    s_ReaderPolls.fetch_add(1);
    return false;
}

// True once the counter is above 0; false after ten seconds.
bool AwaitOne(const std::atomic<int>& counter)
{
    const auto giveUp = std::chrono::steady_clock::now() + seconds(10);
    while (counter.load() == 0)
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

constexpr uint32_t kSteps = 40000;
constexpr uint32_t kSeed = 4242;
constexpr uint32_t kPausePeriod = 8000;
constexpr std::chrono::milliseconds kPause(5);

// Submitting and releasing at random, but at least every fourth value, keeps the unpublished bytes
// of both sides well below the ring; blobs start from a published position on both sides, as the
// streaming calls expect. Each side pauses now and then, so that the other fills or drains the
// ring and sleeps.
TEST(ThreadedStreamBufferThreads, LongMixedStreamArrivesIntact)
{
    s_WriterSleeps = s_ReaderSleeps = 0;
    RunWithDeadline(
        seconds(90),
        []
        {
            ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096, kMemUtility);
            const uint32_t maxChunk = uint32_t(stream.GetMaxNonStreamSize());
            stream.SetWriterWaitHook(&CountWriterWait);
            stream.SetReaderWaitHook(&CountReaderWait);
            std::thread writer(
                [&]
                {
                    Script script(kSeed, maxChunk);
                    std::mt19937 random(1);
                    std::vector<uint8_t> blob;
                    int unsubmitted = 0;
                    for (uint32_t n = 0; n < kSteps; ++n)
                    {
                        if (n % kPausePeriod == kPausePeriod / 2)
                            std::this_thread::sleep_for(kPause);
                        const Step step = script.Next();
                        if (step.blob)
                        {
                            stream.WriteSubmitData();
                            unsubmitted = 0;
                            blob.resize(step.size);
                            for (uint32_t i = 0; i < step.size; ++i)
                                blob[i] = ContentByte(n, i);
                            stream.WriteStreamingData(blob.data(), step.size, step.signalMode, step.alignment,
                                                      step.chunkSize);
                            continue;
                        }
                        uint8_t* out = static_cast<uint8_t*>(stream.GetWriteDataPointer(step.size, step.alignment));
                        for (uint32_t i = 0; i < step.size; ++i)
                            out[i] = ContentByte(n, i);
                        if (++unsubmitted == 4 || random() % 3 == 0)
                        {
                            stream.WriteSubmitData();
                            unsubmitted = 0;
                        }
                    }
                    stream.WriteSubmitData();
                });

            Script script(kSeed, maxChunk);
            std::mt19937 random(2);
            std::vector<uint8_t> blob;
            uint32_t firstWrong = kSteps;
            int unreleased = 0;
            for (uint32_t n = 0; n < kSteps; ++n)
            {
                if (n % kPausePeriod == 0)
                    std::this_thread::sleep_for(kPause);
                const Step step = script.Next();
                const uint8_t* in;
                if (step.blob)
                {
                    stream.ReadReleaseData();
                    unreleased = 0;
                    blob.assign(step.size, 0);
                    stream.ReadStreamingData(blob.data(), step.size, step.signalMode, step.alignment, step.chunkSize);
                    in = blob.data();
                }
                else
                {
                    in = static_cast<const uint8_t*>(stream.GetReadDataPointer(step.size, step.alignment));
                }
                for (uint32_t i = 0; i < step.size && firstWrong == kSteps; ++i)
                {
                    if (in[i] != ContentByte(n, i))
                        firstWrong = n;
                }
                if (!step.blob && (++unreleased == 4 || random() % 3 == 0))
                {
                    stream.ReadReleaseData();
                    unreleased = 0;
                }
            }
            stream.ReadReleaseData();
            writer.join();
            EXPECT_EQ(firstWrong, kSteps);
            EXPECT_FALSE(stream.HasDataToRead());
            EXPECT_GT(s_WriterSleeps.load(), 0);
            EXPECT_GT(s_ReaderSleeps.load(), 0);
        });
}

TEST(ThreadedStreamBufferThreads, WriterSleepsOnAFullRingUntilTheReaderReleases)
{
    s_WriterSleeps = s_WriterWakes = 0;
    RunWithDeadline(seconds(30),
                    []
                    {
                        constexpr int kValues = 40;
                        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
                        stream.SetWriterWaitHook(&CountWriterWait);
                        std::atomic<int> written{0};
                        std::thread writer(
                            [&]
                            {
                                for (int i = 0; i < kValues; ++i)
                                {
                                    memset(stream.GetWriteDataPointer(64, 4), i, 64);
                                    stream.WriteSubmitData();
                                    written.fetch_add(1);
                                }
                            });
                        ASSERT_TRUE(AwaitOne(s_WriterSleeps));
                        EXPECT_EQ(written.load(), 16) << "the ring holds 16 values";
                        EXPECT_EQ(s_WriterWakes.load(), 0);
                        auto readValue = [&](int i)
                        {
                            const uint8_t* value = static_cast<const uint8_t*>(stream.GetReadDataPointer(64, 4));
                            EXPECT_EQ(value[63], uint8_t(i));
                        };
                        // One release of everything: the reader neither waits nor reads on, so only
                        // the release itself can wake the writer.
                        for (int i = 0; i < 16; ++i)
                            readValue(i);
                        stream.ReadReleaseData();
                        EXPECT_TRUE(AwaitOne(s_WriterWakes)) << "the release did not wake the writer";
                        for (int i = 16; i < kValues; ++i)
                        {
                            readValue(i);
                            stream.ReadReleaseData();
                        }
                        writer.join();
                        EXPECT_EQ(s_WriterWakes.load(), s_WriterSleeps.load());
                    });
}

TEST(ThreadedStreamBufferThreads, ReaderSleepsOnAnEmptyRingUntilTheWriterSubmits)
{
    s_ReaderSleeps = s_ReaderWakes = s_ReaderIdleCalls = s_ReaderPolls = 0;
    RunWithDeadline(seconds(30),
                    []
                    {
                        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemUtility);
                        stream.SetReaderWaitHook(&CountReaderWait);
                        stream.SetReaderIdleHook(&CountReaderIdle);
                        stream.SetReaderPollFunction(&CountReaderPoll);
                        uint64_t received = 0;
                        std::thread reader([&] { received = stream.ReadValueType<uint64_t>(); });
                        ASSERT_TRUE(AwaitOne(s_ReaderSleeps));
                        EXPECT_EQ(s_ReaderWakes.load(), 0);
                        stream.WriteValueType<uint64_t>(0x1122334455667788u);
                        stream.WriteSubmitData();
                        if (!AwaitOne(s_ReaderWakes))
                        {
                            ADD_FAILURE() << "the submission did not wake the reader";
                            stream.SendWriteSignal();
                        }
                        reader.join();
                        EXPECT_EQ(received, 0x1122334455667788u);
                        EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
                        // Every spin round, plus before and after each sleep.
                        EXPECT_GE(s_ReaderIdleCalls.load(), 10000 + 2 * s_ReaderSleeps.load());
                        EXPECT_GE(s_ReaderPolls.load(), 10000);
                    });
}
} // namespace
