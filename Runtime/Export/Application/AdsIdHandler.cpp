#include "Runtime/Export/Application/AdsIdHandler.h"

#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<AdsIdHandler> s_AdsIdHandler(kMemManagerId);
} // namespace

AdsIdHandler::AdsIdHandler() : m_Delegates(kMemManager), m_Listeners(kMemManager)
{
}

bool AdsIdHandler::RequestAdsIdAsync(ScriptingObjectPtr callback)
{
    // A null delegate has nobody to tell.
    if (callback != nullptr)
        m_Delegates.emplace_back().AcquireStrong(callback);
    if (FetchAdsId())
        InvokeAllAdsIdDelegate();
    return true;
}

bool AdsIdHandler::RequestAdsIdAsync(IAdsIdListener* listener)
{
    AddAdsIdListeners(listener);
    if (FetchAdsId())
        InvokeAllAdsIdListeners();
    return true;
}

void AdsIdHandler::AddAdsIdListeners(IAdsIdListener* listener)
{
    Mutex::AutoLock lock(m_ListenersMutex);
    m_Listeners.push_back(listener);
}

void AdsIdHandler::InvokeAllAdsIdDelegate()
{
    // A delegate that asks again while it runs waits for the next fetch, not for this loop.
    dynamic_array<ScriptingGCHandle> delegates(kMemTempAlloc);
    delegates.swap(m_Delegates);
    for (ScriptingGCHandle& handle : delegates)
    {
        ScriptingObjectPtr callback = handle.Resolve();
        if (callback != nullptr)
        {
            ScriptingInvocation invocation(callback, "Invoke");
            invocation.Arguments().AddString(m_AdsId.c_str());
            invocation.Arguments().AddBoolean(m_TrackingEnabled);
            invocation.Arguments().AddString(m_Error.c_str());
            ScriptingExceptionPtr exception;
            invocation.Invoke(&exception);
        }
        handle.ReleaseAndClear();
    }
}

void AdsIdHandler::InvokeAllAdsIdListeners()
{
    Mutex::AutoLock lock(m_ListenersMutex);
    for (IAdsIdListener* listener : m_Listeners)
        listener->OnAdsIdReceived(*this, m_AdsId, m_TrackingEnabled, m_Error);
    m_Listeners.clear_dealloc();
}

bool AdsIdHandler::FetchAdsId()
{
    IApplicationPlatform* platform = GetIApplicationPlatform();
    m_AdsId = platform != nullptr ? platform->GetAdvertisingIdentifier() : core::string();
    m_TrackingEnabled = platform != nullptr && platform->IsAdvertisingTrackingEnabled();
    return true;
}

AdsIdHandler& GetAdsIdHandler()
{
    return *s_AdsIdHandler;
}
