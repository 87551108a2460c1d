#pragma once
// The capture-file output: the stream written to a file opened for writing (created or truncated).
// A write that fails or comes up short is refused, so the block stays pending and is retried.
#include "Modules/Profiler/Dispatch/DispatchStream.h"

class FileAccessor;
class FileSystemEntry;

namespace profiling
{
class FileDispatchStream : public DispatchStream
{
public:
    FileDispatchStream(const MemLabelId& label, Profiler* profiler, ProfilerManager* manager, Dispatcher* dispatcher);
    ~FileDispatchStream() override;

    // Opens the file and writes the header; false when either fails.
    bool Initialize(FileSystemEntry& entry);

protected:
    bool WriteBlock(const uint8_t* data, size_t size) override;

private:
    FileAccessor* m_File;
    MemLabelId m_FileLabel;
};
} // namespace profiling
