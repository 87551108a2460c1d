#pragma once
// The output to the connected profiler tool: the stream header and every block go to the tool as
// one data message each. While no tool is connected (or the profiler connection is gone) writes
// are refused, so the blocks stay pending in order until a tool connects or the output is removed.
#include "Modules/Profiler/Dispatch/DispatchStream.h"

namespace profiling
{
class ProfilerConnectionDispatchStream : public DispatchStream
{
public:
    ProfilerConnectionDispatchStream(const MemLabelId& label, Profiler* profiler, ProfilerManager* manager,
                                     Dispatcher* dispatcher);
    ~ProfilerConnectionDispatchStream() override;

    bool Initialize() { return true; }

protected:
    bool WriteBlock(const uint8_t* data, size_t size) override;
};
} // namespace profiling
