#include "Runtime/Serialize/EmptyObject.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(EmptyObject, 277625683);

const ConstVariantRef* EmptyObject::RegisterAttributes(size_t& count)
{
    static const ExcludeFromPresetAttribute excludeFromPreset;
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(excludeFromPreset)};
    count = 1;
    return attributes;
}

template <class TransferFunction>
void EmptyObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(EmptyObject)
