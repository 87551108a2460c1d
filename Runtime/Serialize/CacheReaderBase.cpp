#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Logging/LogAssert.h"

uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
