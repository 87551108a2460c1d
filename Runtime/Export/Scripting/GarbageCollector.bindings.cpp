#include "Runtime/Export/Scripting/GarbageCollector.bindings.h"

#include "Runtime/Scripting/GarbageCollector.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// static void GarbageCollector.SetMode(GarbageCollector.Mode mode)
void GarbageCollector_CUSTOM_SetMode(int mode)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetMode");
    GarbageCollector::SetMode(static_cast<ScriptingGCMode>(mode), &exception);
    RaiseIfSet(exception);
}

// static GarbageCollector.Mode GarbageCollector.GetMode()
int GarbageCollector_CUSTOM_GetMode()
{
    OXLEN_SCRIPTING_GUARD("GetMode");
    return GarbageCollector::GetMode();
}

// static bool GarbageCollector.isIncremental { get; }
unsigned char GarbageCollector_Get_Custom_PropIsIncremental()
{
    OXLEN_SCRIPTING_GUARD("get_isIncremental");
    return GarbageCollector::GetIncrementalEnabled() ? 1 : 0;
}

// static ulong GarbageCollector.incrementalTimeSliceNanoseconds { get; set; }
unsigned long long GarbageCollector_Get_Custom_PropIncrementalTimeSliceNanoseconds()
{
    OXLEN_SCRIPTING_GUARD("get_incrementalTimeSliceNanoseconds");
    return GarbageCollector::GetIncrementalTimeSliceNanoseconds();
}

void GarbageCollector_Set_Custom_PropIncrementalTimeSliceNanoseconds(unsigned long long value)
{
    OXLEN_SCRIPTING_GUARD("set_incrementalTimeSliceNanoseconds");
    GarbageCollector::SetIncrementalTimeSliceNanoseconds(value);
}

// static bool GarbageCollector.CollectIncremental(ulong nanoseconds)
unsigned char GarbageCollector_CUSTOM_CollectIncremental(unsigned long long nanoseconds)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CollectIncremental");
    const bool result = GarbageCollector::CollectIncrementalWrapper(nanoseconds, &exception);
    RaiseIfSet(exception);
    return result ? 1 : 0;
}

const InternalCallEntry kGarbageCollectorBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::SetMode", GarbageCollector_CUSTOM_SetMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::GetMode", GarbageCollector_CUSTOM_GetMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::get_isIncremental",
                        GarbageCollector_Get_Custom_PropIsIncremental),
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::get_incrementalTimeSliceNanoseconds",
                        GarbageCollector_Get_Custom_PropIncrementalTimeSliceNanoseconds),
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::set_incrementalTimeSliceNanoseconds",
                        GarbageCollector_Set_Custom_PropIncrementalTimeSliceNanoseconds),
    OXLEN_INTERNAL_CALL("OxlenEngine.Scripting.GarbageCollector::CollectIncremental",
                        GarbageCollector_CUSTOM_CollectIncremental),
};
} // namespace

InternalCallTable GetGarbageCollectorBindings()
{
    return MakeInternalCallTable(kGarbageCollectorBindings);
}
