#pragma once
// GenerateIDFunctor: what RemapPPtrTransfer asks about each object reference it visits. It gets the
// reference's instance id and the meta flags the field and its enclosing fields carry, and answers
// the id to store (which the visitor stores only when it rewrites references).
#include <cstdint>

#include "Runtime/Serialize/TransferFlags.h"

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
