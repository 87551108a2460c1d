#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(GraphicsSettings, 30);

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
