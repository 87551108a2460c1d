#include "Runtime/VirtualFileSystem/Managed/ManagedStreamFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

namespace
{
profiling::Marker s_ReadMarker(profiling::kProfilerCategoryLoading, "ManagedStreamFile.Read", 0);
profiling::Marker s_ReadInternalMarker(profiling::kProfilerCategoryLoading, "ManagedStreamFile.ReadInternal", 0);
profiling::Marker s_AllocateBufferMarker(profiling::kProfilerCategoryLoading, "ManagedStreamFile.AllocateManagedBuffer",
                                         0);

// The origins of managed streams.
enum SeekOrigin : int32_t
{
    kSeekBegin = 0,
};

// What the helpers preset their out value to; a stream that never wrote it gave no answer.
constexpr uint64_t kNoAnswer = ~uint64_t(0);
} // namespace

ManagedStreamFile::ManagedStreamFile(ScriptingObjectPtr stream, ScriptingDomainPtr domain, uint32_t bufferSize)
    : m_BufferSize(bufferSize != 0 ? bufferSize : kDefaultBufferSize), m_Domain(domain)
{
    if (stream)
        m_StreamHandle.AcquireStrong(stream);
}

ManagedStreamFile::~ManagedStreamFile()
{
    Close();
}

FileSystemEntry ManagedStreamFile::CreateFileSystemEntry(const MemLabelId& label, ScriptingObjectPtr stream,
                                                         ScriptingDomainPtr domain, uint32_t bufferSize)
{
    ManagedStreamFile* file = OXLEN_NEW(ManagedStreamFile, label)(stream, domain, bufferSize);
    return IFileAdapter::CreateFileSystemEntry(label, file, true);
}

bool ManagedStreamFile::Close()
{
    m_StreamHandle.ReleaseAndClear();
    m_BufferHandle.ReleaseAndClear();
    m_Buffer = ScriptingArrayPtr();
    m_BufferData = nullptr;
    m_BufferedBytes = 0;
    return true;
}

bool ManagedStreamFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead, FileReadFlags flags)
{
    return Read(m_Position, size, buffer, bytesRead, flags);
}

bool ManagedStreamFile::Read(VFS::FileSize position, uint64_t size, void* buffer, uint64_t& bytesRead, FileReadFlags)
{
    ProfilerMarkerScope sample(s_ReadMarker);
    bytesRead = 0;
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (;;)
    {
        if (m_BufferData != nullptr && position >= m_BufferPosition && position - m_BufferPosition < m_BufferedBytes)
        {
            const uint64_t offset = position - m_BufferPosition;
            const uint64_t count = std::min(m_BufferedBytes - offset, size - total);
            std::memcpy(out + total, m_BufferData + offset, count);
            total += count;
            position += count;
            m_Position = position;
            if (total == size)
            {
                bytesRead = total;
                return true;
            }
        }
        if (!Refill(position))
        {
            bytesRead = total;
            return total > 0;
        }
    }
}

bool ManagedStreamFile::Refill(VFS::FileSize position)
{
    ProfilerMarkerScope sample(s_ReadInternalMarker);
    if ((m_BufferData == nullptr || position != m_StreamPosition) && !ManagedSeek(position))
    {
        m_BufferedBytes = 0;
        return false;
    }
    int32_t count = 0;
    const uint8_t* data = ManagedRead(count);
    if (data == nullptr)
    {
        // The stream may have written part of the array before it failed.
        m_BufferedBytes = 0;
        return false;
    }
    m_BufferData = data;
    m_BufferPosition = m_StreamPosition;
    m_BufferedBytes = uint64_t(count);
    m_StreamPosition += uint64_t(count);
    m_Position = m_StreamPosition;
    return true;
}

bool ManagedStreamFile::EnsureManagedBuffer()
{
    if (m_Buffer)
        return true;
    ProfilerMarkerScope sample(s_AllocateBufferMarker);
    m_Buffer = scripting_array_new(GetCommonScriptingClasses().byte, 1, m_BufferSize);
    if (!m_Buffer)
    {
        ErrorStringMsg("ManagedStreamFile: failed to allocate managed read buffer %dKB %dB", int(m_BufferSize / 1024),
                       int(m_BufferSize));
        return false;
    }
    m_BufferHandle.AcquireStrong(ScriptingObjectPtr(m_Buffer.GetBackendPointer()));
    return true;
}

const uint8_t* ManagedStreamFile::ManagedRead(int32_t& count)
{
    ScopedThreadAttach attach(m_Domain);
    count = 0;
    const ScriptingMethodPtr method = GetCoreScriptingClasses().managedStreamHelpersManagedStreamRead;
    if (method == nullptr || !m_StreamHandle.HasTarget())
    {
        ErrorString("ManagedStreamFile: Stream Read method is not valid");
        return nullptr;
    }
    if (!EnsureManagedBuffer())
        return nullptr;

    ScriptingInvocation invocation(method);
    invocation.Arguments().AddArray(m_Buffer);
    invocation.Arguments().AddInt(0);
    invocation.Arguments().AddInt(int32_t(m_BufferSize));
    invocation.Arguments().AddObject(m_StreamHandle.Resolve());
    invocation.Arguments().AddIntPtr(&count);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
    if (exception.IsSet())
    {
        count = 0;
        return nullptr;
    }
    if (count > int32_t(m_BufferSize))
    {
        ErrorStringMsg("ManagedStreamFile: stream Read returned more bytes read %d than requested %d", int(count),
                       int(m_BufferSize));
        return nullptr;
    }
    if (count <= 0)
        return nullptr;
    return static_cast<const uint8_t*>(scripting_array_element_ptr(m_Buffer, 0, 1));
}

bool ManagedStreamFile::ManagedSeek(VFS::FileSize position)
{
    ScopedThreadAttach attach(m_Domain);
    const ScriptingMethodPtr method = GetCoreScriptingClasses().managedStreamHelpersManagedStreamSeek;
    if (method == nullptr || !m_StreamHandle.HasTarget())
    {
        ErrorString("ManagedStreamFile: Stream Seek method is not valid");
        return false;
    }
    uint64_t landed = kNoAnswer;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddInt64(int64_t(position));
    invocation.Arguments().AddInt(kSeekBegin);
    invocation.Arguments().AddObject(m_StreamHandle.Resolve());
    invocation.Arguments().AddIntPtr(&landed);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
    // A stream that lands elsewhere would have every later refill seek again, never reaching the
    // position asked for.
    if (exception.IsSet() || landed != position)
        return false;
    m_StreamPosition = landed;
    m_Position = landed;
    return true;
}

VFS::FileSize ManagedStreamFile::Size() const
{
    if (m_Length != 0)
        return m_Length;
    ScopedThreadAttach attach(m_Domain);
    const ScriptingMethodPtr method = GetCoreScriptingClasses().managedStreamHelpersManagedStreamLength;
    if (method == nullptr || !m_StreamHandle.HasTarget())
    {
        ErrorString("ManagedStreamFile: Stream Size method is not valid");
        return 0;
    }
    uint64_t length = kNoAnswer;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(m_StreamHandle.Resolve());
    invocation.Arguments().AddIntPtr(&length);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
    if (exception.IsSet() || length == kNoAnswer)
        return 0;
    m_Length = length;
    return m_Length;
}

bool ManagedStreamFile::Seek(VFS::FileOffset offset, FileOrigin origin)
{
    int64_t target;
    switch (origin)
    {
        case kEnding:
            target = int64_t(Size()) + offset;
            break;
        case kCurrent:
            target = int64_t(m_Position) + offset;
            break;
        case kBeginning:
            target = offset;
            break;
        default:
            target = int64_t(m_Position);
            break;
    }
    m_Position = VFS::FileSize(std::max<int64_t>(target, 0));
    return true;
}

bool ManagedStreamFile::Write(VFS::FileSize, uint64_t, const void*, uint64_t& written)
{
    written = 0;
    return false;
}

bool ManagedStreamFile::Write(uint64_t, const void*, uint64_t& written)
{
    written = 0;
    return false;
}
