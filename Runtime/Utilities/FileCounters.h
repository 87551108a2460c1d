#pragma once
// The profiler counters of file activity. The file system creates them once the profiler exists and
// destroys them before the profiler goes; s_FileCounters is null outside that span, and every counting
// call does nothing then. Counts are atomic adds from any thread that does file I/O; the profiler
// flushes them once per frame (Flush), which publishes the two running totals and starts a new frame.
#include <atomic>
#include <cstdint>

#include "Runtime/Profiler/Counter.h"

class FileCounters
{
public:
    // The engine areas whose read bytes are counted apart ("Other Reads", "Texture Reads", ...).
    enum ReadArea : int32_t
    {
        kOtherReads = 0,
        kTextureReads = 1,
        kVirtualTextureReads = 2,
        kMeshReads = 3,
        kAudioReads = 4,
        kScriptingReads = 5,
        kEntitiesReads = 6,
    };

    static void Initialize();
    static void Cleanup();
    // Sets "Reads in Flight" and "File Handles Open" from this frame's counts and the carried totals,
    // publishes both, then Reset.
    static void Flush();
    // Carries the running totals over and zeroes the per-frame counts.
    static void Reset();

    static void AddSeek();
    static void AddFileOpened();
    static void AddFileClosed();
    static void AddBytesWritten(uint64_t count);
    static void AddBytesRead(uint64_t count);
    static void AddReadStarted();
    static void AddReadFinished();
    static void AddAreaBytesRead(ReadArea area, uint64_t count);

    static std::atomic<FileCounters*> s_FileCounters;

private:
    typedef profiling::Counter::Record Record;
    static constexpr int kAreaCount = kEntitiesReads + 1;

    FileCounters();

    // Reads and handles still outstanding at the end of the previous frame.
    int32_t m_ReadsInFlightCarried = 0;
    int32_t m_HandlesOpenCarried = 0;

    Record* m_FileSeeks;
    Record* m_FilesOpened;
    Record* m_FilesClosed;
    Record* m_BytesWritten;
    Record* m_BytesRead;
    Record* m_ReadsInFlight;
    Record* m_HandlesOpen;
    Record* m_ReadsStarted;
    Record* m_ReadsFinished;
    // Indexed by ReadArea.
    Record* m_AreaReads[kAreaCount];
};
