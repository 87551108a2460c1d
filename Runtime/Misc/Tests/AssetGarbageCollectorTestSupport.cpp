#include "Runtime/Misc/Tests/AssetGarbageCollectorTestSupport.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Testing/LogCapture.h"

OXLEN_IMPLEMENT_OBJECT(GCTestAsset, 91501);
OXLEN_IMPLEMENT_OBJECT(GCTestHolder, 91502);
OXLEN_IMPLEMENT_OBJECT(GCTestBundle, 91503);
OXLEN_IMPLEMENT_OBJECT(GCTestHostAsset, 91504);

template <class TransferFunction>
void GCTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_References, "m_References");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(GCTestAsset)

template <class TransferFunction>
void GCTestHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(GCTestHolder)

const ConstVariantRef* GCTestHostAsset::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {[](Object* object) -> void* {
        return static_cast<IManagedObjectHost*>(static_cast<GCTestHostAsset*>(object));
    }};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

bool GCTestManagedRef::WillBeDestroyed(Object* host)
{
    size_t alive = 0;
    for (int32_t instanceID : watched)
        alive += IsAlive(instanceID) ? 1 : 0;
    calls.push_back(Call{host->GetInstanceID(), alive});
    return true;
}

bool IsAlive(int32_t instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

void RegisterAssetGarbageCollectorTestClasses()
{
    RegisterOxlenClass<GCTestAsset>("Test");
    RegisterOxlenClass<GCTestHolder>("Test");
    RegisterOxlenClass<GCTestBundle>("Test");
    RegisterOxlenClass<GCTestHostAsset>("Test");
}

void AssetGarbageCollectorTest::SetUp()
{
    CoreClassesTest::SetUp();
    GCTestManagedRef::calls.clear();
    GCTestManagedRef::watched.clear();
}

std::vector<std::string> Collect(bool scanManagedReferences, bool keepNonPersistentObjects)
{
    LogCapture log;
    GarbageCollectSharedAssets(scanManagedReferences, keepNonPersistentObjects);
    return log.Texts(LogType_Debug);
}
