#include "Modules/Profiler/Dispatch/ProfilerConnectionDispatchStream.h"

#include "Modules/Profiler/Connection/ProfilerConnection.h"

namespace profiling
{
ProfilerConnectionDispatchStream::ProfilerConnectionDispatchStream(const MemLabelId& label, Profiler* profiler,
                                                                   ProfilerManager* manager, Dispatcher* dispatcher)
    : DispatchStream(label, profiler, manager, dispatcher)
{
}

ProfilerConnectionDispatchStream::~ProfilerConnectionDispatchStream()
{
    Flush();
}

bool ProfilerConnectionDispatchStream::WriteBlock(const uint8_t* data, size_t size)
{
    ProfilerConnection* connection = ProfilerConnection::Get();
    return connection != nullptr && connection->SendFrameDataToEditor(data, size);
}
} // namespace profiling
