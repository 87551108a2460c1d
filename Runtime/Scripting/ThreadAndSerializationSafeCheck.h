#pragma once
// The guard every internal call runs first: scripts may touch engine objects only on the main thread,
// and not while the engine itself is in the middle of something that scripts must not observe (a
// script's managed constructor, serialization, the application terminating). The calling thread's
// flags word holds the state; the guard passes only when it is exactly kMainThread. A refusal raises
// an OxlenException into the calling script and never returns.
#include <cstdint>

class Object;

namespace ThreadAndSerializationSafeCheck
{
enum Flags : uint32_t
{
    kMainThread = 1,
    kSerializing = 2,
    kConstructorRunning = 4,
    kTerminating = 8,
};

// The calling thread's word becomes exactly kMainThread; once, from run-time initialisation.
void InitFromMainThread();
uint32_t GetFlags();
// Replaces the calling thread's word: script jobs run with 0, so that guarded calls are refused.
void SetFlags(uint32_t flags);
// Around a script's default constructor: the host, or null once it has run.
void SetObjectConstructorBeingCalled(Object* host);
// Around the engine's own reading and writing of script data on the calling thread.
void SetSerializationInProgress(bool inProgress);
// From the moment the application starts quitting on the calling thread.
void SetTerminating(bool terminating);

// The guard: one thread-specific load and one comparison.
inline bool IsSafe()
{
    return GetFlags() == kMainThread;
}

// The refusal for the member (its managed name, without "_Injected") by the calling thread's state.
[[noreturn]] void ReportError(const char* memberName);
// Formats into 1024 bytes (longer text is cut) and raises it.
[[noreturn]] void ReportError(int unused, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void ReportErrorFormatted(int unused, const char* text);
} // namespace ThreadAndSerializationSafeCheck
