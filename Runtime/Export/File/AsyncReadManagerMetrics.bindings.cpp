#include "Runtime/Export/File/AsyncReadManagerMetrics.bindings.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/AsyncReadManagerMetricsFilters.h"
#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

// A record as scripts read it: the shared leading fields, then the two names as managed strings.
struct AsyncReadManagerRequestMetric__
{
    MetricsBase base;
    StringStructField assetName;
    StringStructField fileName;
};
static_assert(sizeof(AsyncReadManagerRequestMetric__) == 112);

// The filter set as scripts hold it: its five arrays, in order.
struct AsyncReadManagerMetricsFilters__
{
    ScriptingArrayPtr typeIds;
    ScriptingArrayPtr states;
    ScriptingArrayPtr readTypes;
    ScriptingArrayPtr priorityLevels;
    ScriptingArrayPtr subsystems;
};
} // namespace

namespace Marshalling
{
template <>
struct ManagedClassOf<AsyncReadManagerRequestMetric__>
{
    static ScriptingClassPtr Get() { return GetCoreScriptingClasses().asyncReadManagerRequestMetric; }
};
template <>
struct Converter<AsyncReadManagerRequestMetric__, AsyncReadManagerRequestMetric>
{
    static void Unmarshal(AsyncReadManagerRequestMetric__& out, const AsyncReadManagerRequestMetric& in)
    {
        out.base = in;
        StoreReference(out.assetName, scripting_string_new(in.assetName.c_str(), unsigned(in.assetName.size())));
        StoreReference(out.fileName, scripting_string_new(in.fileName.c_str(), unsigned(in.fileName.size())));
    }
};
} // namespace Marshalling

namespace
{
typedef ArrayUnmarshaller<AsyncReadManagerRequestMetric__, AsyncReadManagerRequestMetric, true> RecordArray;

template <typename Element>
void CopyArray(dynamic_array<Element>& out, ScriptingArrayPtr array)
{
    const uint32_t count = scripting_array_length_safe(array);
    out.resize_uninitialized(count);
    if (count > 0)
        std::memcpy(out.data(), scripting_array_element_ptr(array, 0, sizeof(Element)), count * sizeof(Element));
}

// The script's filter set; a null one is refused.
bool MarshalFilters(ScriptingBackendNativeObjectPtrOpaque* managed, AsyncReadManagerMetricsFilters& filters,
                    ScriptingExceptionPtr* exception)
{
    const ScriptingObjectPtr object(managed);
    if (Scripting::CreateNullReferenceExceptionIfNull(object, exception, "(null)"))
        return false;
    const auto& fields = *reinterpret_cast<const AsyncReadManagerMetricsFilters__*>(
        reinterpret_cast<const char*>(managed) + scripting_object_header_size());
    CopyArray(filters.typeIds, fields.typeIds);
    CopyArray(filters.states, fields.states);
    CopyArray(filters.readTypes, fields.readTypes);
    CopyArray(filters.priorityLevels, fields.priorityLevels);
    CopyArray(filters.subsystems, fields.subsystems);
    return true;
}

// Writes the records into the script's list: a new item array when the list's is too short, the
// count and a new version.
void FillList(ScriptingObjectPtr list, const AsyncReadManagerMetrics::Records& records)
{
    ScriptingArrayPtr items = ResizeManagedList(list, ManagedClassOf<AsyncReadManagerRequestMetric__>::Get(),
                                                sizeof(AsyncReadManagerRequestMetric__), uint32_t(records.size()));
    RecordArray::UnmarshalArray(items, records);
}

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

ScriptingBackendNativeArrayPtrOpaque* AsyncReadManagerMetrics_CUSTOM_GetMetrics_Internal(unsigned char clear)
{
    return MetricsCall<ScriptingArrayPtr>("GetMetrics_Internal", [&](AsyncReadManagerMetrics& metrics)
                                          { return RecordArray::UnmarshalArray(metrics.GetMetrics(clear != 0)); })
        .GetBackendPointer();
}

ScriptingBackendNativeArrayPtrOpaque*
AsyncReadManagerMetrics_CUSTOM_GetMetrics_Filtered_Internal(ScriptingBackendNativeObjectPtrOpaque* filters,
                                                            unsigned char clear)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetMetrics_Filtered_Internal");
    ScriptingArrayPtr result;
    {
        AsyncReadManagerMetricsFilters native;
        AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics();
        if (metrics == nullptr)
            exception = Scripting::CreateUnavailableOperationException("GetMetrics_Filtered_Internal");
        else if (MarshalFilters(filters, native, &exception))
            result = RecordArray::UnmarshalArray(metrics->GetMetrics_Filtered(&native, clear != 0));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// Both list forms: the filters first (when given), then the list.
void FillListFromScript(const char* memberName, ScriptingBackendNativeObjectPtrOpaque* list,
                        ScriptingBackendNativeObjectPtrOpaque* filters, bool filtered, unsigned char clear)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    {
        AsyncReadManagerMetricsFilters native;
        AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics();
        if (metrics == nullptr)
            exception = Scripting::CreateUnavailableOperationException(memberName);
        else if (!filtered || MarshalFilters(filters, native, &exception))
        {
            if (list == nullptr)
                exception = Scripting::CreateArgumentNullException("metrics");
            else
                FillList(ScriptingObjectPtr(list),
                         metrics->GetMetrics_Filtered(filtered ? &native : nullptr, clear != 0, false));
        }
    }
    RaiseIfSet(exception);
}

void AsyncReadManagerMetrics_CUSTOM_GetMetrics_NoAlloc_Internal(ScriptingBackendNativeObjectPtrOpaque* metrics,
                                                                unsigned char clear)
{
    FillListFromScript("GetMetrics_NoAlloc_Internal", metrics, nullptr, false, clear);
}

void AsyncReadManagerMetrics_CUSTOM_GetMetrics_NoAlloc_Filtered_Internal(ScriptingBackendNativeObjectPtrOpaque* metrics,
                                                                         ScriptingBackendNativeObjectPtrOpaque* filters,
                                                                         unsigned char clear)
{
    FillListFromScript("GetMetrics_NoAlloc_Filtered_Internal", metrics, filters, true, clear);
}

// ---- Summaries ----

// A new script object of the summary class holding the summary's layout.
ScriptingObjectPtr NewSummaryObject(const AsyncReadManagerSummaryMetrics& summary)
{
    ScriptingObjectPtr object = scripting_object_new(GetCoreScriptingClasses().asyncReadManagerSummaryMetrics);
    if (object)
        std::memcpy(reinterpret_cast<char*>(object.GetBackendPointer()) + scripting_object_header_size(), &summary,
                    sizeof(summary));
    return object;
}

// Records that a script passes back: only their shared leading fields count.
void AppendScriptRecords(AsyncReadManagerMetrics::Records& out, ScriptingArrayPtr array, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        AsyncReadManagerRequestMetric& record = out.emplace_back();
        static_cast<MetricsBase&>(record) =
            static_cast<const AsyncReadManagerRequestMetric__*>(
                scripting_array_element_ptr(array, int(i), sizeof(AsyncReadManagerRequestMetric__)))
                ->base;
    }
}

enum class RecordSource
{
    kLive,
    kArray,
    kList,
};

// Every summary call: of the live records (`clear` drops the finished ones afterwards) or of
// records a script passes in an array or a list (a null list gives none), with or without filters.
// The filters are converted after an array and before a list.
ScriptingBackendNativeObjectPtrOpaque* SummaryFromScript(const char* memberName, RecordSource source,
                                                         ScriptingBackendNativeObjectPtrOpaque* records,
                                                         ScriptingBackendNativeObjectPtrOpaque* filters, bool filtered,
                                                         unsigned char clear)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    ScriptingObjectPtr result;
    {
        AsyncReadManagerMetricsFilters native;
        AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics();
        if (metrics == nullptr)
            exception = Scripting::CreateUnavailableOperationException(memberName);
        else if (!filtered || MarshalFilters(filters, native, &exception))
        {
            const AsyncReadManagerMetricsFilters* used = filtered ? &native : nullptr;
            AsyncReadManagerSummaryMetrics summary;
            if (source == RecordSource::kLive)
                summary = metrics->GetCurrentSummaryMetricsWithFilters(used, clear != 0);
            else
            {
                AsyncReadManagerMetrics::Records passed(kMemTempAlloc);
                if (source == RecordSource::kArray)
                    AppendScriptRecords(passed, ScriptingArrayPtr(records),
                                        scripting_array_length_safe(ScriptingArrayPtr(records)));
                else if (records != nullptr)
                {
                    const ManagedListLayout& list = ManagedListLayoutOf(ScriptingObjectPtr(records));
                    AppendScriptRecords(passed, ScriptingArrayPtr(list.items.GetBackendPointer()),
                                        uint32_t(std::max(list.size, 0)));
                }
                summary.CalculateSummaryMetrics(passed, used, float(metrics->GetCurrentTime()));
            }
            result = NewSummaryObject(summary);
        }
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

ScriptingBackendNativeObjectPtrOpaque* AsyncReadManagerMetrics_CUSTOM_GetSummaryMetrics_Internal(unsigned char clear)
{
    return SummaryFromScript("GetSummaryMetrics_Internal", RecordSource::kLive, nullptr, nullptr, false, clear);
}

ScriptingBackendNativeObjectPtrOpaque*
AsyncReadManagerMetrics_CUSTOM_GetSummaryMetricsWithFilters_Internal(ScriptingBackendNativeObjectPtrOpaque* filters,
                                                                     unsigned char clear)
{
    return SummaryFromScript("GetSummaryMetricsWithFilters_Internal", RecordSource::kLive, nullptr, filters, true,
                             clear);
}

ScriptingBackendNativeObjectPtrOpaque*
AsyncReadManagerMetrics_CUSTOM_GetSummaryOfMetrics_Internal(ScriptingBackendNativeArrayPtrOpaque* metrics)
{
    return SummaryFromScript("GetSummaryOfMetrics_Internal", RecordSource::kArray, metrics, nullptr, false, 0);
}

ScriptingBackendNativeObjectPtrOpaque* AsyncReadManagerMetrics_CUSTOM_GetSummaryOfMetrics_FromContainer_Internal(
    ScriptingBackendNativeObjectPtrOpaque* metrics)
{
    return SummaryFromScript("GetSummaryOfMetrics_FromContainer_Internal", RecordSource::kList, metrics, nullptr, false,
                             0);
}

ScriptingBackendNativeObjectPtrOpaque*
AsyncReadManagerMetrics_CUSTOM_GetSummaryOfMetricsWithFilters_Internal(ScriptingBackendNativeArrayPtrOpaque* metrics,
                                                                       ScriptingBackendNativeObjectPtrOpaque* filters)
{
    return SummaryFromScript("GetSummaryOfMetricsWithFilters_Internal", RecordSource::kArray, metrics, filters, true,
                             0);
}

ScriptingBackendNativeObjectPtrOpaque*
AsyncReadManagerMetrics_CUSTOM_GetSummaryOfMetricsWithFilters_FromContainer_Internal(
    ScriptingBackendNativeObjectPtrOpaque* metrics, ScriptingBackendNativeObjectPtrOpaque* filters)
{
    return SummaryFromScript("GetSummaryOfMetricsWithFilters_FromContainer_Internal", RecordSource::kList, metrics,
                             filters, true, 0);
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
    OXLEN_METRICS_CALL(GetMetrics_Internal),
    OXLEN_METRICS_CALL(GetMetrics_Filtered_Internal),
    OXLEN_METRICS_CALL(GetMetrics_NoAlloc_Internal),
    OXLEN_METRICS_CALL(GetMetrics_NoAlloc_Filtered_Internal),
    OXLEN_METRICS_CALL(GetSummaryMetrics_Internal),
    OXLEN_METRICS_CALL(GetSummaryMetricsWithFilters_Internal),
    OXLEN_METRICS_CALL(GetSummaryOfMetrics_Internal),
    OXLEN_METRICS_CALL(GetSummaryOfMetrics_FromContainer_Internal),
    OXLEN_METRICS_CALL(GetSummaryOfMetricsWithFilters_Internal),
    OXLEN_METRICS_CALL(GetSummaryOfMetricsWithFilters_FromContainer_Internal),
};
#undef OXLEN_METRICS_CALL
} // namespace

InternalCallTable GetAsyncReadManagerMetricsBindings()
{
    return MakeInternalCallTable(kAsyncReadManagerMetricsBindings);
}
