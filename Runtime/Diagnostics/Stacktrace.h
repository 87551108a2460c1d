#pragma once
// Native call stacks of the calling thread: raw capture and the text form of captured frames.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

// Frames kept for later printing (leak tracking, allocation reports), innermost first.
struct SavedStacktrace
{
    explicit SavedStacktrace(const MemLabelId& label = kMemDynamicArray) : frames(label) {}

    dynamic_array<void*> frames;
    int32_t hash = 0;
};

// Fills `frames` with at most maxFrames - 1 return addresses of the calling thread, without the
// `skipFrames` innermost ones, and ends the list with a null entry. Returns the hash of the copied
// frames (0 when none were captured). Nothing is written when maxFrames is not positive. The bool has
// no effect.
int32_t GetStacktracetNativeOption(void** frames, int maxFrames, int skipFrames, bool);

// Captures at most maxFrames return addresses into the caller's array and returns how many; 0 when
// capture fails or maxFrames is not positive.
int32_t GetProfilerStacktrace(uint64_t* frames, int maxFrames);

// Appends the text of the current stack (at most 128 frames), one line per frame, without the first
// `skip` lines.
core::string GetStacktrace(int skip);

// Appends at most maxFrames - 1 frames of the current stack, without the `skip` innermost ones, to
// `trace` and stores their hash in it (0 when none were captured).
void GetStacktrace(SavedStacktrace& trace, int maxFrames, int skip);

// The text of all saved frames, one line per frame.
core::string GetReadableStackTrace(const SavedStacktrace& trace);

// The text of `count` frames: one line per frame, each ending in "\n", without the first `skip` lines.
// The first form appends to `out`; the second writes into `dest`, truncated to destSize characters
// (terminator included) and always terminated when destSize is positive.
void StringifyPosixBacktrace(void* const* frames, int count, int skip, core::string& out);
void StringifyPosixBacktrace(void* const* frames, int count, int skip, char* dest, int destSize);

// The text of the frames up to `count` or the first null entry, written into `dest` as above.
void GetReadableStackTrace(char* dest, int destSize, void* const* frames, int count);
