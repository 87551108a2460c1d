#pragma once
// The registration of one type: the image copied into the type's record, where to copy it, and the
// class callbacks the registry runs at start-up and clean-up.
#include "Runtime/BaseClasses/RTTI.h"

struct TypeRegistrationDesc
{
    typedef void (*ClassCallback)();

    RTTI image;
    RTTI* destination;
    ClassCallback initializeClass;
    ClassCallback postInitializeClass;
    ClassCallback cleanupClass;
};
