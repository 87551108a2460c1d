#include "Runtime/Export/Networking/Ping.bindings.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

void RunPingJob(void* ping)
{
    PingImpl(static_cast<Ping*>(ping));
}

// static IntPtr Ping.Internal_Create(string address): the job holds a reference of its own; without
// a background queue the ping never runs and stays not done.
void* Ping_CUSTOM_Internal_Create(ScriptingBackendNativeStringPtrOpaque* address_)
{
    OXLEN_SCRIPTING_GUARD("Internal_Create");
    StringMarshaller address(address_);
    Ping* ping = Ping::Create(core::string_ref(address.GetString()));
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
    {
        ping->Retain();
        queue->ScheduleJobInternal(&RunPingJob, ping, BackgroundJobQueue::JobFence());
    }
    return ping;
}

// static void Ping.Internal_Destroy(IntPtr ptr); the finalizer's call: no thread check.
void Ping_CUSTOM_Internal_Destroy(void* ptr)
{
    if (ptr != nullptr)
        static_cast<Ping*>(ptr)->Release();
}

// Runs `read` on the instance's ping; a missing one raises for "_oxlen_self".
template <typename T, typename Read>
T ReadPing(const char* member, ScriptingBackendNativeObjectPtrOpaque* self_, Read&& read)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(member);
    T result{};
    {
        IntPtrObjectHolder<Ping> self(self_);
        if (Ping* ping = self.Resolve(exception))
            result = read(*ping);
    }
    RaiseIfSet(exception);
    return result;
}

unsigned char Ping_CUSTOM_Internal_IsDone(ScriptingBackendNativeObjectPtrOpaque* self)
{
    return ReadPing<bool>("Internal_IsDone", self, [](Ping& ping) { return ping.GetIsDone(); }) ? 1 : 0;
}

int Ping_Get_Custom_PropTime(ScriptingBackendNativeObjectPtrOpaque* self)
{
    return ReadPing<int>("get_time", self, [](Ping& ping) { return ping.GetTime(); });
}

ScriptingBackendNativeStringPtrOpaque* Ping_Get_Custom_PropIp(ScriptingBackendNativeObjectPtrOpaque* self)
{
    return ReadPing<ScriptingBackendNativeStringPtrOpaque*>(
        "get_ip", self, [](Ping& ping) { return scripting_string_new(ping.GetIP().c_str()).GetBackendPointer(); });
}

const InternalCallEntry kPingBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Ping::Internal_Create", Ping_CUSTOM_Internal_Create),
    OXLEN_INTERNAL_CALL("OxlenEngine.Ping::Internal_Destroy", Ping_CUSTOM_Internal_Destroy),
    OXLEN_INTERNAL_CALL("OxlenEngine.Ping::Internal_IsDone", Ping_CUSTOM_Internal_IsDone),
    OXLEN_INTERNAL_CALL("OxlenEngine.Ping::get_time", Ping_Get_Custom_PropTime),
    OXLEN_INTERNAL_CALL("OxlenEngine.Ping::get_ip", Ping_Get_Custom_PropIp),
};
} // namespace

InternalCallTable GetPingBindings()
{
    return MakeInternalCallTable(kPingBindings);
}
