#include "Runtime/Export/File/AsyncReadManagerMetrics.bindings.h"

#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The metrics exist while the read manager does.
template <typename Result, typename Call>
Result MetricsCall(const char* memberName, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    Result result{};
    if (AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics())
        result = call(*metrics);
    else
        exception = Scripting::CreateUnavailableOperationException(memberName);
    RaiseIfSet(exception);
    return result;
}

unsigned char AsyncReadManagerMetrics_CUSTOM_IsEnabled()
{
    return MetricsCall<unsigned char>("IsEnabled", [](AsyncReadManagerMetrics& metrics)
                                      { return (unsigned char)(metrics.IsCollecting() ? 1 : 0); });
}

void AsyncReadManagerMetrics_CUSTOM_ClearMetrics_Internal()
{
    MetricsCall<bool>("ClearMetrics_Internal",
                      [](AsyncReadManagerMetrics& metrics)
                      {
                          metrics.ClearCompletedRequests();
                          return true;
                      });
}

void AsyncReadManagerMetrics_CUSTOM_StartCollectingMetrics()
{
    MetricsCall<bool>("StartCollectingMetrics",
                      [](AsyncReadManagerMetrics& metrics)
                      {
                          metrics.StartCollecting();
                          return true;
                      });
}

void AsyncReadManagerMetrics_CUSTOM_StopCollectingMetrics()
{
    MetricsCall<bool>("StopCollectingMetrics",
                      [](AsyncReadManagerMetrics& metrics)
                      {
                          metrics.StopCollecting();
                          return true;
                      });
}

unsigned long long AsyncReadManagerMetrics_CUSTOM_GetTotalSizeOfNonASRMReadsBytes(unsigned char clear)
{
    return MetricsCall<unsigned long long>("GetTotalSizeOfNonASRMReadsBytes", [&](AsyncReadManagerMetrics& metrics)
                                           { return metrics.GetTotalSizeNonASRMReadsBytes(clear != 0); });
}

#define OXLEN_METRICS_CALL(Member)                                                                                     \
    OXLEN_INTERNAL_CALL("Oxlen.IO.LowLevel.Unsafe.AsyncReadManagerMetrics::" #Member,                                  \
                        AsyncReadManagerMetrics_CUSTOM_##Member)
const InternalCallEntry kAsyncReadManagerMetricsBindings[] = {
    OXLEN_METRICS_CALL(IsEnabled),
    OXLEN_METRICS_CALL(ClearMetrics_Internal),
    OXLEN_METRICS_CALL(StartCollectingMetrics),
    OXLEN_METRICS_CALL(StopCollectingMetrics),
    OXLEN_METRICS_CALL(GetTotalSizeOfNonASRMReadsBytes),
};
#undef OXLEN_METRICS_CALL
} // namespace

InternalCallTable GetAsyncReadManagerMetricsBindings()
{
    return MakeInternalCallTable(kAsyncReadManagerMetricsBindings);
}
