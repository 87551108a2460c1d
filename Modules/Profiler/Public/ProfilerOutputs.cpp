// The profiler's two outputs: the stream to a connected tool, switched on and off as a whole, and
// the capture file: how it is named, opened, switched on and off, and how a capture starts from the
// command line or the boot configuration.
#include "Modules/Profiler/Public/Profiler.h"

#include "Modules/Profiler/Dispatch/FileDispatchStream.h"
#include "Modules/Profiler/Dispatch/ProfilerConnectionDispatchStream.h"
#include "Modules/Profiler/Public/ProfilerBootOptions.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace profiling
{
const char* const kProfilerBinaryFileExtension = ".raw";

namespace
{
constexpr char kLogFileOption[] = "profiler-log-file";
} // namespace

void Profiler::SetProfilerConnectionStreamEnabled(bool enabled)
{
    if (IsProfilerConnectionStreamEnabled() == enabled)
        return;
    if (!enabled)
    {
        DestroyConnectionStream();
        return;
    }
    ProfilerConnectionDispatchStream* stream = OXLEN_NEW(ProfilerConnectionDispatchStream, m_MemLabel)(
        m_MemLabel, this, GetProfilerManagerPtr(), m_Dispatcher);
    stream->Initialize();
    m_ConnectionStream = stream;
    AddDispatchStream(stream);
}

void Profiler::DestroyConnectionStream()
{
    if (m_ConnectionStream == nullptr)
        return;
    // Removal waits for the dispatcher's stream lock: no write into the stream is in flight after it.
    RemoveDispatchStream(m_ConnectionStream);
    OXLEN_DELETE(m_ConnectionStream, m_MemLabel);
}

bool Profiler::SetUserFileStream(const core::string& path)
{
    core::string newPath(path, m_MemLabel);
    if (!newPath.empty() && !core::string_ref(newPath).ends_with(kProfilerBinaryFileExtension))
        newPath.append(kProfilerBinaryFileExtension);
    if (newPath == m_UserFilePath)
        return false;
    m_UserFilePath = newPath;
    const bool wasEnabled = m_UserFileStreamEnabled;
    SetUserFileStreamEnabled(false);
    if (!m_UserFilePath.empty())
        SetUserFileStreamEnabled(wasEnabled);
    return true;
}

void Profiler::SetUserFileStreamEnabled(bool enabled)
{
    if (m_FileStream == nullptr)
    {
        if (enabled && m_UserFilePath.empty())
        {
            ErrorString("No file name has been specified");
            return;
        }
        if (enabled)
        {
            FileSystemEntry entry(m_UserFilePath);
            if (!SetFileForUserFileStream(entry))
                ErrorStringMsg("Failed to initialize profiler output data file: %s. %s", m_UserFilePath.c_str(),
                               GetFileSystem().LastErrorMessage().c_str());
        }
    }
    else if (!enabled)
    {
        DestroyFileStream();
    }
    // Also after a failed open: a later switch-on retries.
    m_UserFileStreamEnabled = enabled;
}

bool Profiler::SetFileForUserFileStream(FileSystemEntry& entry)
{
    FileDispatchStream* stream =
        OXLEN_NEW(FileDispatchStream, m_MemLabel)(m_MemLabel, this, GetProfilerManagerPtr(), m_Dispatcher);
    if (!stream->Initialize(entry))
    {
        OXLEN_DELETE(stream, m_MemLabel);
        return false;
    }
    m_FileStream = stream;
    AddDispatchStream(stream);
    return true;
}

void Profiler::DestroyFileStream()
{
    if (m_FileStream == nullptr)
        return;
    RemoveDispatchStream(m_FileStream);
    OXLEN_DELETE(m_FileStream, m_MemLabel);
}

bool Profiler::InitializeStartupProfilingToLogFile(bool enableProfiling)
{
    const char* bootPath = g_ProfilerLogFileOption;
    const bool onCommandLine = HasARGV(kLogFileOption);
    if (bootPath == nullptr && !onCommandLine)
        return false;
    if (!m_UserFileStreamEnabled)
    {
        core::string path(kMemTempAlloc);
        if (onCommandLine)
            path = GetFirstValueForARGV(kLogFileOption);
        else
            path.assign(bootPath);
        SetUserFileStream(path);
        SetUserFileStreamEnabled(true);
        if (!IsEnabled() && enableProfiling && IsFileCreated(m_UserFilePath))
        {
            profiler_set_enabled(true);
            SetModesCategoriesState(1, true);
        }
    }
    return true;
}
} // namespace profiling
