#pragma once
// EmptyObject: a registered object class without fields. Its stream is empty and its type tree is
// the "Base" root alone, so it stands in wherever an object is needed but no data is.
#include <cstddef>

#include "Runtime/BaseClasses/Object.h"

struct ConstVariantRef;

class EmptyObject : public Object
{
    OXLEN_DECLARE_OBJECT(EmptyObject, Object)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    EmptyObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);
};
