#pragma once
// The advertising identifier, fetched from the host on request and handed to whoever asked: script
// delegates (main thread) and native listeners such as the analytics layer (any thread; their list
// is guarded). Each waiting caller is told once, in the order of the requests, then forgotten.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class AdsIdHandler;

class IAdsIdListener
{
public:
    virtual ~IAdsIdListener() = 0;
    virtual void OnAdsIdReceived(AdsIdHandler& handler, const core::string& identifier, bool trackingEnabled,
                                 const core::string& error) = 0;
};

inline IAdsIdListener::~IAdsIdListener() = default;

class AdsIdHandler
{
public:
    AdsIdHandler();
    AdsIdHandler(const AdsIdHandler&) = delete;
    AdsIdHandler& operator=(const AdsIdHandler&) = delete;

    // Keeps the delegate, fetches the identifier and invokes every waiting delegate. Main thread.
    bool RequestAdsIdAsync(ScriptingObjectPtr callback);
    // Keeps the listener, fetches the identifier and tells every waiting listener.
    bool RequestAdsIdAsync(IAdsIdListener* listener);
    void AddAdsIdListeners(IAdsIdListener* listener);
    // Each delegate's "Invoke"(identifier, tracking enabled, error); one that throws is logged and
    // the next one runs. The list is empty afterwards.
    void InvokeAllAdsIdDelegate();
    void InvokeAllAdsIdListeners();
    // The host's identifier (empty when it has none) and tracking flag; always succeeds here.
    bool FetchAdsId();

    const core::string& GetAdsId() const { return m_AdsId; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }

private:
    core::string m_AdsId;
    bool m_TrackingEnabled = false;
    // Empty on this platform.
    core::string m_Error;
    dynamic_array<ScriptingGCHandle> m_Delegates;
    dynamic_array<IAdsIdListener*> m_Listeners;
    Mutex m_ListenersMutex;
};

// Built on first use, destroyed at the runtime's clean-up.
AdsIdHandler& GetAdsIdHandler();
