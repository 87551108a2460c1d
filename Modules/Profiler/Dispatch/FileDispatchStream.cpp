#include "Modules/Profiler/Dispatch/FileDispatchStream.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace profiling
{
FileDispatchStream::FileDispatchStream(const MemLabelId& label, Profiler* profiler, ProfilerManager* manager,
                                       Dispatcher* dispatcher)
    : DispatchStream(label, profiler, manager, dispatcher), m_File(OXLEN_NEW(FileAccessor, label)()), m_FileLabel(label)
{
}

FileDispatchStream::~FileDispatchStream()
{
    Flush();
    m_File->Close();
    OXLEN_DELETE(m_File, m_FileLabel);
}

bool FileDispatchStream::Initialize(FileSystemEntry& entry)
{
    return m_File->Open(entry, kWritePermission, kNormalBehavior) && WriteHeader();
}

bool FileDispatchStream::WriteBlock(const uint8_t* data, size_t size)
{
    uint64_t written = 0;
    return m_File->Write(size, data, &written) && written == size;
}
} // namespace profiling
