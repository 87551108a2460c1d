#include "Runtime/Diagnostics/Stacktrace.h"

#include <cstdlib>
#include <cstring>
#include <execinfo.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Frame buffers of fewer frames than this live on the stack.
constexpr int kStackFrameBufferSize = 250;
constexpr int kMaxTextFrames = 128;

// A temporary array of frame addresses: on the stack when small, else under the temporary label.
class FrameBuffer
{
public:
    explicit FrameBuffer(int count)
        : m_Frames(count < kStackFrameBufferSize
                       ? m_Local
                       : static_cast<void**>(OXLEN_MALLOC(kMemTempAlloc, sizeof(void*) * static_cast<size_t>(count))))
    {
    }
    ~FrameBuffer()
    {
        if (m_Frames != m_Local)
            OXLEN_FREE(kMemTempAlloc, m_Frames);
    }
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    void** Get() { return m_Frames; }

private:
    void* m_Local[kStackFrameBufferSize];
    void** m_Frames;
};

// Calls `emit(line, length)` for every symbol line after the first `skip`. backtrace_symbols returns
// one block from the C library's malloc, released with the C library's free.
template <typename Emit>
void ForEachSymbolLine(void* const* frames, int count, int skip, Emit emit)
{
    if (frames == nullptr || count <= 0)
        return;
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr)
        return;
    for (int i = skip < 0 ? 0 : skip; i < count; ++i)
    {
        if (symbols[i] != nullptr)
            emit(symbols[i], strlen(symbols[i]));
    }
    free(symbols);
}
} // namespace

int32_t GetStacktracetNativeOption(void** frames, int maxFrames, int skipFrames, bool)
{
    if (frames == nullptr || maxFrames <= 0)
        return 0;
    if (skipFrames < 0)
        skipFrames = 0;

    // One entry is kept free for the terminating null.
    FrameBuffer buffer(maxFrames + skipFrames);
    const int captured = backtrace(buffer.Get(), maxFrames + skipFrames - 1);
    const int count = captured - skipFrames;

    uint32_t hash = 0;
    for (int i = 0; i < count; ++i)
    {
        void* frame = buffer.Get()[skipFrames + i];
        frames[i] = frame;
        hash = (hash ^ (hash << 7) ^ (hash >> 21)) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame));
    }
    frames[count > 0 ? count : 0] = nullptr;
    return static_cast<int32_t>(hash);
}

int32_t GetProfilerStacktrace(uint64_t* frames, int maxFrames)
{
    if (frames == nullptr || maxFrames <= 0)
        return 0;
    FrameBuffer buffer(maxFrames);
    const int captured = backtrace(buffer.Get(), maxFrames);
    for (int i = 0; i < captured; ++i)
        frames[i] = reinterpret_cast<uintptr_t>(buffer.Get()[i]);
    return captured > 0 ? captured : 0;
}

core::string GetStacktrace(int skip)
{
    void* frames[kMaxTextFrames];
    const int count = backtrace(frames, kMaxTextFrames);
    core::string text(kMemTempAlloc);
    StringifyPosixBacktrace(frames, count, skip, text);
    return text;
}

void GetStacktrace(SavedStacktrace& trace, int maxFrames, int skip)
{
    if (maxFrames <= 0)
    {
        trace.hash = 0;
        return;
    }
    FrameBuffer buffer(maxFrames);
    void** frames = buffer.Get();
    trace.hash = GetStacktracetNativeOption(frames, maxFrames, skip, false);
    size_t count = 0;
    while (frames[count] != nullptr)
        ++count;
    trace.frames.reserve(trace.frames.size() + count);
    for (size_t i = 0; i < count; ++i)
        trace.frames.push_back(frames[i]);
}

core::string GetReadableStackTrace(const SavedStacktrace& trace)
{
    core::string text(kMemTempAlloc);
    StringifyPosixBacktrace(trace.frames.data(), static_cast<int>(trace.frames.size()), 0, text);
    return text;
}

void StringifyPosixBacktrace(void* const* frames, int count, int skip, core::string& out)
{
    ForEachSymbolLine(frames, count, skip,
                      [&out](const char* line, size_t length)
                      {
                          out.append(line, length);
                          out.append("\n", 1);
                      });
}

void StringifyPosixBacktrace(void* const* frames, int count, int skip, char* dest, int destSize)
{
    if (dest == nullptr || destSize <= 0)
        return;
    dest[0] = '\0';
    size_t used = 0;
    const size_t room = static_cast<size_t>(destSize) - 1;
    auto append = [&](const char* text, size_t length)
    {
        const size_t copied = length < room - used ? length : room - used;
        memcpy(dest + used, text, copied);
        used += copied;
        dest[used] = '\0';
    };
    ForEachSymbolLine(frames, count, skip,
                      [&](const char* line, size_t length)
                      {
                          append(line, length);
                          append("\n", 1);
                      });
}

void GetReadableStackTrace(char* dest, int destSize, void* const* frames, int count)
{
    int frameCount = 0;
    while (frames != nullptr && frameCount < count && frames[frameCount] != nullptr)
        ++frameCount;
    StringifyPosixBacktrace(frames, frameCount, 0, dest, destSize);
}
