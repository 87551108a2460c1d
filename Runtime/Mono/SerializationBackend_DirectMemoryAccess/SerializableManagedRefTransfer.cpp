#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializableManagedRefTransfer.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
// The host's registry serves the transfer, so that reference ids survive from one save to the
// next; removed on every exit.
class RegistryProviderScope
{
public:
    RegistryProviderScope(TransferBase& transfer, SerializableManagedRef& ref)
        : m_Transfer(transfer), m_Provider([&ref](bool create) { return ref.GetManagedReferencesRegistry(create); })
    {
        m_Transfer.SetRegistryProvider(&m_Provider);
    }
    ~RegistryProviderScope() { m_Transfer.SetRegistryProvider(nullptr); }
    RegistryProviderScope(const RegistryProviderScope&) = delete;
    RegistryProviderScope& operator=(const RegistryProviderScope&) = delete;

private:
    TransferBase& m_Transfer;
    TransferBase::RegistryProvider m_Provider;
};

// The visitors that only look at the host: the script reference, then the instance's fields and
// references through the host's registry.
template <class Visitor>
void TransferHost(Object& host, SerializableManagedRef& ref, Visitor& transfer, bool enginePart)
{
    if (enginePart)
    {
        PPtr<MonoScript> script(ref.GetScript());
        transfer.Transfer(script, "m_Script");
        return;
    }
    if (!ref.IsNotNull(&host))
        return;
    if (std::shared_ptr<MonoScriptCache> cache = ref.GetScriptCache().lock())
    {
        RegistryProviderScope provider(transfer, ref);
        TransferScriptingObject(transfer, ref.GetInstance(&host), cache->scriptClass, cache.get());
    }
}
} // namespace

namespace SerializableManagedRefTransfer
{
void Transfer(Object& host, SerializableManagedRef& ref, StreamedBinaryRead& transfer, bool enginePart)
{
    if (enginePart)
    {
        PPtr<MonoScript> script;
        transfer.TransferPPtr(script);
        if (!transfer.GetCachedReader().IsOutOfBounds())
            ref.SetScript(&host, script.GetInstanceID(), ScriptingObjectPtr());
    }
    else if (ref.IsNotNull(&host))
    {
        if (std::shared_ptr<MonoScriptCache> cache = ref.GetScriptCache().lock())
        {
            RegistryProviderScope provider(transfer, ref);
            TransferScriptingObject(transfer, ref.GetInstance(&host), cache->scriptClass, cache.get());
        }
    }
    if (transfer.HasInvalidData())
        ref.ReleaseMonoInstance(&host);
}

void Transfer(Object& host, SerializableManagedRef& ref, SafeBinaryRead& transfer, bool enginePart)
{
    if (enginePart)
    {
        PPtr<MonoScript> script(ref.GetScript());
        transfer.Transfer(script, "m_Script");
        ref.SetScript(&host, script.GetInstanceID(), ScriptingObjectPtr());
        return;
    }
    if (!ref.IsNotNull(&host))
        return;
    std::shared_ptr<MonoScriptCache> cache = ref.GetScriptCache().lock();
    if (cache == nullptr)
        return;
    // The host's fields are found under its class's name, which former names are registered for.
    transfer.OverrideRootTypeName(scripting_class_get_name(cache->scriptClass));
    TransferScriptingObject(transfer, ref.GetInstance(&host), cache->scriptClass, cache.get());
    if (transfer.HasInvalidData())
    {
        ErrorString("Should not occur! Internal logic error: please report bug.");
        ref.ReleaseMonoInstance(&host);
    }
}

void Transfer(Object& host, SerializableManagedRef& ref, RemapPPtrTransfer& transfer, bool enginePart)
{
    if (enginePart)
    {
        PPtr<MonoScript> script(ref.GetScript());
        transfer.Transfer(script, "m_Script");
        if (transfer.IsReadingPPtr())
            ref.SetScript(&host, script.GetInstanceID(), ScriptingObjectPtr());
        return;
    }
    if (!ref.IsNotNull(&host))
        return;
    if (std::shared_ptr<MonoScriptCache> cache = ref.GetScriptCache().lock())
    {
        RegistryProviderScope provider(transfer, ref);
        TransferScriptingObject(transfer, ref.GetInstance(&host), cache->scriptClass, cache.get());
    }
}

void Transfer(Object& host, SerializableManagedRef& ref, StreamedBinaryWrite& transfer, bool enginePart)
{
    TransferHost(host, ref, transfer, enginePart);
}

void Transfer(Object& host, SerializableManagedRef& ref, GenerateTypeTreeTransfer& transfer, bool enginePart)
{
    TransferHost(host, ref, transfer, enginePart);
}
} // namespace SerializableManagedRefTransfer
