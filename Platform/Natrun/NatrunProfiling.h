#pragma once
// The profiler hooks the host installs, and the runtime's reports to them.
#include <cstdint>

#include "Runtime/Scripting/NatrunApi.h"

namespace natrun
{
void ReportCollection(int event);
void ReportHeapResize(int64_t newSize);
void ReportAllocation(NatrunObject* object, NatrunClass* klass);
void ReportEnter(const NatrunMethod* method);
void ReportLeave(const NatrunMethod* method);
void ReportThreadStart(unsigned long threadId);
void ReportThreadEnd(unsigned long threadId);
// Calls the profiler's shutdown callback and forgets every hook.
void ShutdownProfiler();
} // namespace natrun
