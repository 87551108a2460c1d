#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Diagnostics/Stacktrace.h"

namespace
{
struct Capture
{
    std::vector<void*> frames;
    int32_t hash;
};

// Every capture goes through this one call site, so captures made from the same caller share all
// frames outside GetStacktracetNativeOption.
__attribute__((noinline)) Capture CaptureHere(int maxFrames, int skip)
{
    Capture capture;
    capture.frames.assign(static_cast<size_t>(maxFrames > 0 ? maxFrames : 1), reinterpret_cast<void*>(1));
    capture.hash = GetStacktracetNativeOption(capture.frames.data(), maxFrames, skip, false);
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
    return capture;
}

size_t CountFrames(const Capture& capture)
{
    size_t count = 0;
    while (capture.frames[count] != nullptr)
        ++count;
    return count;
}

size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// As CaptureHere, for saved traces.
__attribute__((noinline)) void SaveHere(SavedStacktrace& trace, int maxFrames, int skip)
{
    GetStacktrace(trace, maxFrames, skip);
    asm volatile("" ::: "memory");
}

// A saved trace and the text of the current stack, taken in the same function.
__attribute__((noinline)) std::pair<std::string, std::string> SaveAndTextHere(SavedStacktrace& trace)
{
    GetStacktrace(trace, 64, 0);
    std::string text = GetStacktrace(0).c_str();
    asm volatile("" ::: "memory");
    return {GetReadableStackTrace(trace).c_str(), text};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(Stacktrace, CapturesOfTheSameCallPathGiveTheSameFramesAndHash)
{
    Capture captures[2];
    for (Capture& capture : captures)
        capture = CaptureHere(64, 0);
    const size_t count = CountFrames(captures[0]);
    ASSERT_GE(count, 3u);
    EXPECT_EQ(captures[0].frames, captures[1].frames);
    EXPECT_EQ(captures[0].hash, captures[1].hash);
    EXPECT_NE(captures[0].hash, 0);
}

TEST(Stacktrace, HashFollowsTheCapturedFrames)
{
    const Capture capture = CaptureHere(64, 0);
    uint32_t hash = 0;
    for (size_t i = 0; capture.frames[i] != nullptr; ++i)
        hash =
            (hash ^ (hash << 7) ^ (hash >> 21)) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(capture.frames[i]));
    EXPECT_EQ(capture.hash, static_cast<int32_t>(hash));
}

TEST(Stacktrace, SkipOmitsTheInnermostFrames)
{
    const int skips[] = {0, 1, 2, 4};
    Capture captures[4];
    for (int i = 0; i < 4; ++i)
        captures[i] = CaptureHere(64, skips[i]);
    const size_t full = CountFrames(captures[0]);
    ASSERT_GT(full, 5u);
    for (int i = 1; i < 4; ++i)
    {
        SCOPED_TRACE(testing::Message() << "skip " << skips[i]);
        const size_t skip = static_cast<size_t>(skips[i]);
        ASSERT_EQ(CountFrames(captures[i]), full - skip);
        for (size_t f = 0; f + skip < full; ++f)
            EXPECT_EQ(captures[i].frames[f], captures[0].frames[f + skip]);
    }
}

TEST(Stacktrace, CaptureStopsOneShortOfTheArrayForTheTerminator)
{
    const Capture capture = CaptureHere(3, 0);
    EXPECT_NE(capture.frames[0], nullptr);
    EXPECT_NE(capture.frames[1], nullptr);
    EXPECT_EQ(capture.frames[2], nullptr);

    // A single entry holds only the terminator.
    const Capture single = CaptureHere(1, 0);
    EXPECT_EQ(single.frames[0], nullptr);
    EXPECT_EQ(single.hash, 0);

    // Skipping more frames than the stack has leaves an empty list.
    const Capture beyond = CaptureHere(4, 100000);
    EXPECT_EQ(beyond.frames[0], nullptr);
    EXPECT_EQ(beyond.hash, 0);
}

TEST(Stacktrace, LargeCaptureMatchesSmallOne)
{
    // 300 frames take the allocated buffer; the frames are the same.
    const int maxFrames[] = {64, 300};
    Capture captures[2];
    for (int i = 0; i < 2; ++i)
        captures[i] = CaptureHere(maxFrames[i], 1);
    const Capture& small = captures[0];
    const Capture& large = captures[1];
    const size_t count = CountFrames(small);
    ASSERT_EQ(CountFrames(large), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(large.frames[i], small.frames[i]);
    EXPECT_EQ(large.hash, small.hash);
}

TEST(Stacktrace, NonPositiveFrameCountWritesNothing)
{
    void* sentinel = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(GetStacktracetNativeOption(&sentinel, 0, 0, false), 0);
    EXPECT_EQ(sentinel, reinterpret_cast<void*>(0x1234));
}

TEST(Stacktrace, ProfilerCapture)
{
    uint64_t frames[16];
    frames[0] = 0xABCD;
    EXPECT_EQ(GetProfilerStacktrace(frames, 0), 0);
    EXPECT_EQ(frames[0], 0xABCDu);

    const int32_t count = GetProfilerStacktrace(frames, 16);
    ASSERT_GT(count, 2);
    ASSERT_LE(count, 16);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(frames[i], 0u);
}

TEST(Stacktrace, TextHasOneLinePerFrameAndSkipDropsLines)
{
    const Capture capture = CaptureHere(64, 0);
    const int count = static_cast<int>(CountFrames(capture));

    core::string all(kMemTempAlloc);
    StringifyPosixBacktrace(capture.frames.data(), count, 0, all);
    const std::string text = all.c_str();
    EXPECT_EQ(CountLines(text), static_cast<size_t>(count));
    // The capture routine is exported from the engine library, so its frame has a name.
    EXPECT_NE(text.find("GetStacktracetNativeOption"), std::string::npos) << text;

    core::string skipped(kMemTempAlloc);
    StringifyPosixBacktrace(capture.frames.data(), count, 2, skipped);
    const size_t secondLineEnd = text.find('\n', text.find('\n') + 1);
    EXPECT_EQ(std::string(skipped.c_str()), text.substr(secondLineEnd + 1));
}

TEST(Stacktrace, CurrentStackText)
{
    const core::string all = GetStacktrace(0);
    const core::string skipped = GetStacktrace(1);
    const std::string text = all.c_str();
    EXPECT_GT(CountLines(text), 2u);
    EXPECT_NE(text.find("_Z13GetStacktracei"), std::string::npos) << text;
    EXPECT_EQ(CountLines(skipped.c_str()), CountLines(text) - 1);
}

TEST(Stacktrace, ReadableTraceIsTruncatedAndStopsAtTheTerminator)
{
    const Capture capture = CaptureHere(64, 0);
    const int count = static_cast<int>(CountFrames(capture));
    core::string reference(kMemTempAlloc);
    StringifyPosixBacktrace(capture.frames.data(), count, 0, reference);

    // The count may run past the terminator: the list ends there.
    std::vector<char> dest(reference.size() + 100, 'z');
    GetReadableStackTrace(dest.data(), static_cast<int>(dest.size()), capture.frames.data(), 64);
    EXPECT_STREQ(dest.data(), reference.c_str());

    char small[16];
    memset(small, 'z', sizeof(small));
    GetReadableStackTrace(small, sizeof(small), capture.frames.data(), count);
    EXPECT_EQ(std::string(small), std::string(reference.c_str(), 15));

    char one = 'z';
    GetReadableStackTrace(&one, 1, capture.frames.data(), count);
    EXPECT_EQ(one, '\0');

    char untouched = 'z';
    GetReadableStackTrace(&untouched, 0, capture.frames.data(), count);
    EXPECT_EQ(untouched, 'z');

    char empty[8] = "zzzzzzz";
    GetReadableStackTrace(empty, sizeof(empty), capture.frames.data(), 0);
    EXPECT_STREQ(empty, "");
}
} // namespace

namespace
{
uint32_t HashOf(const dynamic_array<void*>& frames, size_t first)
{
    uint32_t hash = 0;
    for (size_t i = first; i < frames.size(); ++i)
        hash = (hash ^ (hash << 7) ^ (hash >> 21)) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frames[i]));
    return hash;
}

TEST(SavedStacktrace, HoldsTheFramesOfTheCaptureAndTheirHash)
{
    // One call site for every capture: the loop must not be unrolled.
    SavedStacktrace traces[3];
    volatile int captures = 3;
    for (int skip = 0; skip < captures; ++skip)
        SaveHere(traces[skip], 64, skip);
    const size_t count = traces[0].frames.size();
    ASSERT_GT(count, 5u);
    for (size_t skip = 0; skip < 3; ++skip)
    {
        SCOPED_TRACE(testing::Message() << "skip " << skip);
        const SavedStacktrace& trace = traces[skip];
        ASSERT_EQ(trace.frames.size(), count - skip);
        for (size_t f = 0; f < trace.frames.size(); ++f)
            EXPECT_EQ(trace.frames[f], traces[0].frames[f + skip]);
        EXPECT_NE(trace.hash, 0);
        EXPECT_EQ(static_cast<uint32_t>(trace.hash), HashOf(trace.frames, 0));
    }
}

TEST(SavedStacktrace, CaptureAppendsAndKeepsRoomForTheTerminator)
{
    SavedStacktrace trace(kMemTempAlloc);
    SaveHere(trace, 4, 0);
    EXPECT_EQ(trace.frames.size(), 3u);
    const int32_t firstHash = trace.hash;
    SaveHere(trace, 3, 1);
    ASSERT_EQ(trace.frames.size(), 5u);
    // The hash is that of the latest capture only.
    EXPECT_EQ(static_cast<uint32_t>(trace.hash), HashOf(trace.frames, 3));
    EXPECT_NE(trace.hash, firstHash);
    EXPECT_EQ(trace.frames.get_memory_label().identifier, kMemTempAlloc.identifier);

    SavedStacktrace empty;
    SaveHere(empty, 0, 0);
    SaveHere(empty, 1, 0);
    SaveHere(empty, 8, 100000);
    EXPECT_TRUE(empty.frames.empty());
    EXPECT_EQ(empty.hash, 0);
    EXPECT_EQ(GetReadableStackTrace(empty).size(), 0u);
}

TEST(SavedStacktrace, ReadableTextListsTheCallerFramesOfTheCurrentStackText)
{
    SavedStacktrace trace;
    const std::pair<std::string, std::string> texts = SaveAndTextHere(trace);
    const std::vector<std::string> saved = Lines(texts.first);
    const std::vector<std::string> current = Lines(texts.second);
    ASSERT_EQ(saved.size(), trace.frames.size());

    // Below the engine's frames (and a sanitizer's) each holds SaveAndTextHere, at another return
    // address, and then the same callers.
    const auto callersAfter = [](const std::vector<std::string>& lines, const char* symbol)
    {
        size_t i = 0;
        while (i < lines.size() && lines[i].find(symbol) == std::string::npos)
            ++i;
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, lines.size())),
                                        lines.end());
    };
    const std::vector<std::string> savedCallers = callersAfter(saved, "_Z13GetStacktraceR15SavedStacktraceii");
    const std::vector<std::string> currentCallers = callersAfter(current, "_Z13GetStacktracei+");
    ASSERT_GT(savedCallers.size(), 2u) << texts.first;
    EXPECT_EQ(savedCallers, currentCallers) << texts.first << "\n---\n" << texts.second;
}
} // namespace
