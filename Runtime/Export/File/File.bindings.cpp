#include "Runtime/Export/File/File.bindings.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
// static ulong File.GetTotal...() for each counter of the file accessor.
template <std::atomic<uint64_t> FileStats::*Counter>
unsigned long long File_CUSTOM_GetCounter(const char* memberName)
{
    OXLEN_SCRIPTING_GUARD(memberName);
    return (FileAccessor::ms_Stats.*Counter).load(std::memory_order_relaxed);
}

#define OXLEN_FILE_COUNTER(Member, counter)                                                                            \
    unsigned long long File_CUSTOM_##Member()                                                                          \
    {                                                                                                                  \
        return File_CUSTOM_GetCounter<&FileStats::counter>(#Member);                                                   \
    }
OXLEN_FILE_COUNTER(GetTotalOpenCalls, openCalls)
OXLEN_FILE_COUNTER(GetTotalCloseCalls, closeCalls)
OXLEN_FILE_COUNTER(GetTotalReadCalls, readCalls)
OXLEN_FILE_COUNTER(GetTotalWriteCalls, writeCalls)
OXLEN_FILE_COUNTER(GetTotalSeekCalls, seekCalls)
OXLEN_FILE_COUNTER(GetTotalZeroSeekCalls, zeroSeeks)
OXLEN_FILE_COUNTER(GetTotalFilesOpened, successfulOpens)
OXLEN_FILE_COUNTER(GetTotalFilesClosed, successfulCloses)
OXLEN_FILE_COUNTER(GetTotalBytesRead, bytesRead)
OXLEN_FILE_COUNTER(GetTotalBytesWritten, bytesWritten)
#undef OXLEN_FILE_COUNTER

// static void File.SetRecordZeroSeeks(bool enable)
void File_CUSTOM_SetRecordZeroSeeks(unsigned char enable)
{
    OXLEN_SCRIPTING_GUARD("SetRecordZeroSeeks");
    FileAccessor::ms_Stats.recordZeroSeeks.store(enable != 0);
}

// static bool File.GetRecordZeroSeeks()
unsigned char File_CUSTOM_GetRecordZeroSeeks()
{
    OXLEN_SCRIPTING_GUARD("GetRecordZeroSeeks");
    return FileAccessor::ms_Stats.recordZeroSeeks.load() ? 1 : 0;
}

// static void File.SetMainThreadFileIORestriction(ThreadIORestrictionMode mode)
void File_CUSTOM_SetMainThreadFileIORestriction(int mode)
{
    OXLEN_SCRIPTING_GUARD("SetMainThreadFileIORestriction");
    FileAccessor::ms_MainThreadRestrictionMode.store(static_cast<ThreadIORestrictionMode>(mode));
}

// static ThreadIORestrictionMode File.GetMainThreadFileIORestriction()
int File_CUSTOM_GetMainThreadFileIORestriction()
{
    OXLEN_SCRIPTING_GUARD("GetMainThreadFileIORestriction");
    return FileAccessor::ms_MainThreadRestrictionMode.load();
}

#define OXLEN_FILE_CALL(Member) OXLEN_INTERNAL_CALL("OxlenEngine.IO.File::" #Member, File_CUSTOM_##Member)
const InternalCallEntry kFileBindings[] = {
    OXLEN_FILE_CALL(SetRecordZeroSeeks),
    OXLEN_FILE_CALL(GetRecordZeroSeeks),
    OXLEN_FILE_CALL(GetTotalOpenCalls),
    OXLEN_FILE_CALL(GetTotalCloseCalls),
    OXLEN_FILE_CALL(GetTotalReadCalls),
    OXLEN_FILE_CALL(GetTotalWriteCalls),
    OXLEN_FILE_CALL(GetTotalSeekCalls),
    OXLEN_FILE_CALL(GetTotalZeroSeekCalls),
    OXLEN_FILE_CALL(GetTotalFilesOpened),
    OXLEN_FILE_CALL(GetTotalFilesClosed),
    OXLEN_FILE_CALL(GetTotalBytesRead),
    OXLEN_FILE_CALL(GetTotalBytesWritten),
    OXLEN_FILE_CALL(SetMainThreadFileIORestriction),
    OXLEN_FILE_CALL(GetMainThreadFileIORestriction),
};
#undef OXLEN_FILE_CALL
} // namespace

InternalCallTable GetFileBindings()
{
    return MakeInternalCallTable(kFileBindings);
}
