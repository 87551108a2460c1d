#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(RuntimeInitializeOnLoadManager, 300);

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)
